#pragma once

#include <QColor>

#include <memory>

class KVWatermark;

/// What the font and colour panels edit: the watermark selected in the editor's options table.
/// The editor screen provides it; the panels only ask.
class KVFontPanelTarget
{
public:
    virtual ~KVFontPanelTarget() = default;

    /// The selected watermark when the panels may edit it: the editor screen is shown, a
    /// watermark row of the options table is selected, and that watermark is not an image.
    /// Null otherwise.
    virtual std::shared_ptr<KVWatermark> selectedTextWatermark() = 0;

    /// Gives the colour well of the selected watermark's options cell the colour, and has the
    /// cell store it as the watermark's font colour. Nothing when that row has no cell (cells are
    /// never made for this).
    virtual void setSelectedCellColor(const QColor &color) = 0;
};
