#pragma once

#include <QWidget>

/// Darkens whatever lies beneath it: fills its whole area with black at half opacity.
class KVTitleBarShadowView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
