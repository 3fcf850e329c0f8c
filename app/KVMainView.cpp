/*
 * Paints the whole content area in one opaque fill colour on every repaint.
 */
#include "app/KVMainView.h"

#include <QPainter>

KVMainView::KVMainView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void KVMainView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), fillColor());
}
