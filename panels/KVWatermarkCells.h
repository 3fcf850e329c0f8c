#pragma once

#include <QtGlobal>

class KVOptionsTableController;
class KVTableView;
class QColor;

/// Registers the watermark cells (text, image, script and date stamp) with the options table.
void registerWatermarkCellKinds(KVOptionsTableController &controller);

/// The colour panel's answer for the watermark row `row`: when the table shows a text, script or
/// date-stamp cell on that row (none is made for this), its colour well takes `color` and the cell
/// stores it as the watermark's font colour. Answers whether a cell took it.
bool setWatermarkCellColor(KVTableView &table, qint64 row, const QColor &color);
