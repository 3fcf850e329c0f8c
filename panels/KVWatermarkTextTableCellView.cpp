/*
 * Lays out a text watermark cell: the base layout, then the font row one rowPitch and the opacity
 * row two rowPitch below contentTop() + 9, then fills the cell from its watermark.
 */
#include "panels/KVWatermarkTextTableCellView.h"

KVWatermarkTextTableCellView::KVWatermarkTextTableCellView(KVOptionsHost &host, QWidget *parent)
    : KVFontWatermarkCellView(host, KVWatermarkType::text, parent)
{
    layoutControls();
    updateView();
}

void KVWatermarkTextTableCellView::layoutControls()
{
    KVFontWatermarkCellView::layoutControls();
    const int top = contentTop() + 9;
    layoutFontRow(top + rowPitch);
    layoutOpacityRow(top + 2 * rowPitch);
}
