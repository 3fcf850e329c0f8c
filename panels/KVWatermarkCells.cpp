#include "panels/KVWatermarkCells.h"

#include "controls/KVBorderedColorWell.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkTextTableCellView.h"

void registerWatermarkCellKinds(KVOptionsTableController &controller)
{
    controller.registerCellKind(KVOptionsViewIdentifier::textWatermark,
        [](KVOptionsHost &host) { return new KVWatermarkTextTableCellView(host); });
}

bool setWatermarkCellColor(KVTableView &table, qint64 row, const QColor &color)
{
    auto *cell = dynamic_cast<KVFontWatermarkCellView *>(table.viewAtRow(row));
    if (!cell || !color.isValid())
        return false;
    cell->colorWell()->setColor(color);
    cell->fontColorDidChange();
    return true;
}
