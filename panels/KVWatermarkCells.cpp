/*
 * Registers one cell factory per watermark kind with the options table, and passes a colour from
 * the colour panel into a row's font watermark cell.
 */
#include "panels/KVWatermarkCells.h"

#include "controls/KVBorderedColorWell.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkImageOptionsTableCellView.h"
#include "panels/KVWatermarkTextTableCellView.h"
#include "panels/KVWmScriptAndDateTableCellView.h"

void registerWatermarkCellKinds(KVOptionsTableController &controller)
{
    controller.registerCellKind(KVOptionsViewIdentifier::textWatermark,
        [](KVOptionsHost &host) { return new KVWatermarkTextTableCellView(host); });
    controller.registerCellKind(KVOptionsViewIdentifier::imageWatermark,
        [](KVOptionsHost &host) { return new KVWatermarkImageOptionsTableCellView(host); });
    controller.registerCellKind(KVOptionsViewIdentifier::scriptOrDatestampWatermark,
        [](KVOptionsHost &host) { return new KVWmScriptAndDateTableCellView(host); });
}

bool setWatermarkCellColor(KVTableView &table, qint64 row, const QColor &color)
{
    // viewAtRow is only asked for a cell already on screen. An image cell, an empty row or an
    // invalid colour makes the call return false.
    auto *cell = dynamic_cast<KVFontWatermarkCellView *>(table.viewAtRow(row));
    if (!cell || !color.isValid())
        return false;
    cell->colorWell()->setColor(color);
    // setColor only shows the colour; fontColorDidChange is what stores it in the watermark.
    cell->fontColorDidChange();
    return true;
}
