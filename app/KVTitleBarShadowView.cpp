#include "app/KVTitleBarShadowView.h"

#include <QPainter>

void KVTitleBarShadowView::paintEvent(QPaintEvent *)
{
    // The whole view, whatever part needs repainting: the shadow is one even tone.
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.5));
}
