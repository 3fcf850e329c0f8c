#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

/// Keeps each window of the application within the available area of its screen when it opens.
///
/// A window's preferred size, or a frame saved in an earlier run at another scale, can be larger
/// than the screen it opens on (the editor's window at twice the scale on a small display): the
/// window manager then leaves its far side, and the buttons there, off the screen. Every window
/// that opens with a frame (main window, dialogs, panels; not menus and tool tips) is made no
/// larger than the area and moved into it, its frame included once the window manager has drawn
/// one. A window whose content asks for more than the area still fits; its content gets less.
///
/// Made once by the application delegate; it watches the application's windows until destroyed.
/// Main thread.
class KVScreenFit : public QObject
{
    Q_OBJECT
public:
    explicit KVScreenFit(QObject *parent = nullptr);
    ~KVScreenFit() override;

    /// Makes `window` (a top-level widget) fit the available area of its screen, frame included.
    static void fitWindow(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Windows shown before their frame was known: fitted again once they are on the screen.
    QList<QPointer<QWidget>> m_awaitingFrame;
};
