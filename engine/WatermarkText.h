#pragma once

#include "model/KVWatermark.h"
#include "platform/TextLayout.h"

#include <QColor>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

/// The text of text, date-stamp and script watermarks as the batch and the preview both lay it
/// out: the font the watermark names at its size in photo pixels, or the size that makes the text
/// follow the photo's width.
namespace watermarkText {

/// Steps of the proportional size of text marks and date stamps.
constexpr platform::ProportionalSearch markSearch {0.1, platform::MeasureRounding::exact};
/// Steps of the proportional size of script watermarks.
constexpr platform::ProportionalSearch scriptSearch {1.0, platform::MeasureRounding::wholePixels};

/// The text colour: the red, green and blue of `fontColor` with the opacity (clamped to 0..1) as
/// alpha; the colour's own alpha plays no part.
QColor color(const KVWatermark &watermark);

/// The opacity clamped to 0..1; a value that is not a number counts as 1.
double opacity(const KVWatermark &watermark);

/// What a date stamp prints for the photo at `photoPath`: the photo's date, or now when it has
/// none, in the watermark's date style without time (medium in upper case), in `localeName` (empty:
/// the user's locale).
QString dateStampText(const QString &photoPath, qint64 dateStyle, const QString &localeName = QString());

/// `text` laid out as a text or date-stamp mark on a photo of `photoSize`: at the watermark's font
/// size, or, when the watermark follows the photo, grown in steps of 0.1 pixel until it is as wide
/// as `sizeProportion` of the photo's width. None when no font can be made or the text would have
/// no area.
std::optional<platform::TextLayout> markLayout(
    const KVWatermark &watermark, const QString &text, const QSize &photoSize);

/// The pixel size of a text mark: its glyph box rounded down to whole pixels, as the mark's bitmap
/// takes it (empty when a side is below one pixel: nothing is drawn).
QSize markBitmapSize(const platform::TextLayout &layout);

/// The whole-pixel box of a text mark turned by `degrees` about its centre: the box that the
/// relative position places on the photo.
QSize markBox(const platform::TextLayout &layout, double degrees);

/// Draws a text mark turned by `degrees` (clockwise) about its centre, with the top-left corner of
/// its turned box (`markBox`) at `boxTopLeft`, in `color`. The painter's coordinates are the photo's
/// pixels; its state is left as it was. The glyphs fill the mark's bitmap size, so a mark drawn
/// here matches the batch's output. Only glyphs that can show on the painter's device are drawn;
/// returns their number.
qsizetype paintMark(QPainter &painter, const platform::TextLayout &layout, const QPointF &boxTopLeft,
    double degrees, const QColor &color);

/// The watermark's text laid out for a script watermark (as it stands, not trimmed), the
/// proportional size grown in whole pixels. None when the trimmed text is empty, no font can be
/// made or the text would have no area.
std::optional<platform::TextLayout> scriptLayout(const KVWatermark &watermark, const QSize &photoSize);

} // namespace watermarkText
