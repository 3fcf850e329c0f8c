#pragma once

#include <QColor>
#include <QWidget>

/// A plain dark backdrop (grey 28) behind the animations of the batch screens and the tour.
class KVAnimationBkgView : public QWidget
{
    Q_OBJECT
public:
    explicit KVAnimationBkgView(QWidget *parent = nullptr);
    static QColor color() { return QColor(28, 28, 28); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
