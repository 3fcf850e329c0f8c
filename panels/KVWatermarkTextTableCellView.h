#pragma once

#include "panels/KVFontWatermarkCellView.h"

/// The options-table cell of a text watermark: type, font, size, colour, underline, opacity, the
/// proportional-size toggle and delete, with the add button in the first row's title bar.
class KVWatermarkTextTableCellView : public KVFontWatermarkCellView
{
    Q_OBJECT
public:
    explicit KVWatermarkTextTableCellView(KVOptionsHost &host, QWidget *parent = nullptr);

protected:
    void layoutControls() override;
};
