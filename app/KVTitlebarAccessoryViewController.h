#pragma once

#include <QWidget>

class KVTitleBarShadowView;

/// The strip that hangs under the main window's menu bar, across the window's whole width, above
/// the screens. It holds a shadow along its top that sets the window's dark content apart from
/// the desktop's menu bar. It has no state and no behaviour of its own; the main window installs
/// it when it is created (`KVMainEditorWindowController::addTitlebarAccessoryViewController`).
class KVTitlebarAccessoryViewController : public QWidget
{
    Q_OBJECT
public:
    /// The strip's height and the shadow's, in points.
    static constexpr int stripHeight = 6;
    static constexpr int shadowHeight = 2;

    explicit KVTitlebarAccessoryViewController(QWidget *parent = nullptr);

    KVTitleBarShadowView *shadowView() const { return m_shadowView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    KVTitleBarShadowView *m_shadowView;
};
