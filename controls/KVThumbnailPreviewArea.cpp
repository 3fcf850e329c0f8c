/*
 * Fills the whole widget with the fixed colour on every paint.
 */
#include "controls/KVThumbnailPreviewArea.h"

#include <QPainter>

KVThumbnailPreviewArea::KVThumbnailPreviewArea(QWidget *parent)
    : QWidget(parent)
{ }

void KVThumbnailPreviewArea::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), color());
}
