/*
 * Paints a white panel with a one-pixel, 5%-opacity black line along its bottom row.
 */
#include "app/KVFeatureListBackgroundView.h"

#include <QPainter>

void KVFeatureListBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgbF(0, 0, 0, 0.05));
}
