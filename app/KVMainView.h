#pragma once

#include <QWidget>

/// The main window's content view: an opaque dark grey (30/255) behind every screen, so that no
/// gap between the screens' panes shows the desktop theme's colour.
class KVMainView : public QWidget
{
    Q_OBJECT
public:
    explicit KVMainView(QWidget *parent = nullptr);

    static QColor fillColor() { return QColor(30, 30, 30); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
