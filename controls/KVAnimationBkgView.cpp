#include "controls/KVAnimationBkgView.h"

#include <QPainter>

KVAnimationBkgView::KVAnimationBkgView(QWidget *parent)
    : QWidget(parent)
{ }

void KVAnimationBkgView::paintEvent(QPaintEvent *)
{
    // The whole view, whatever part needs repainting.
    QPainter(this).fillRect(rect(), color());
}
