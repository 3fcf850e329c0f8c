#pragma once

#include <QWidget>

/// The white panel behind the welcome window's features, with a faint hairline along its bottom
/// edge that parts it from the buttons below.
class KVFeatureListBackgroundView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
