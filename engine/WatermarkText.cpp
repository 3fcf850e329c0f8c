/*
 * Lays out the text of text, date-stamp and script watermarks and draws text marks. The private
 * `layout` makes the named font at the watermark's size. For watermarks that follow the photo, it
 * passes that natural layout to the proportional search with a target width taken from the photo.
 * `markLayout` and `scriptLayout` differ only in that target and in their search steps.
 * `markBitmapSize`, `markBox` and `paintMark` share one whole-pixel size, so the box placed on the
 * photo and the glyphs drawn into it agree.
 */
#include "engine/WatermarkText.h"

#include "engine/PhotoDate.h"
#include "model/WatermarkGeometry.h"
#include "platform/DateStyleFormatter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace watermarkText {

namespace {

std::optional<platform::TextLayout> layout(const KVWatermark &watermark, const QString &text,
    double targetWidth, const platform::ProportionalSearch &search)
{
    const std::optional<QFont> font = platform::TextLayout::watermarkFont(watermark.fontName());
    // No font means no layout at all, whatever the sizing mode.
    if (!font)
        return std::nullopt;
    const platform::TextLayout natural(text, *font, watermark.fontSize(), watermark.isUnderline());
    if (!watermark.adjustsSizeProportionallyToImage())
        return natural.hasArea() ? std::optional(natural) : std::nullopt;
    return platform::proportionallySized(natural, targetWidth, search);
}

} // namespace

double opacity(const KVWatermark &watermark)
{
    const double value = watermark.opacity();
    // NaN is tested first because every comparison with NaN is false, so `std::clamp` would hand
    // it back unchanged.
    return std::isnan(value) ? 1.0 : std::clamp(value, 0.0, 1.0);
}

QColor color(const KVWatermark &watermark)
{
    const platform::SRGBColor rgb = watermark.fontColor();
    // Each channel is clamped separately; the alpha comes from the clamped opacity.
    const auto component = [](float value) { return std::clamp(double(value), 0.0, 1.0); };
    return QColor::fromRgbF(
        component(rgb.red), component(rgb.green), component(rgb.blue), float(opacity(watermark)));
}

QString dateStampText(const QString &photoPath, qint64 dateStyle, const QString &localeName)
{
    // An empty path skips the photo lookup; a photo without a date also falls back to the current
    // time.
    const std::optional<QDateTime> photo = photoPath.isEmpty() ? std::nullopt : photoDate(photoPath);
    const QDateTime date = photo.value_or(QDateTime::currentDateTime());
    // Stored styles are checked when a watermark is read; anything else prints the default style.
    const qint64 style =
        dateStyle >= 0 && dateStyle <= KVWatermark::fullDateStyle ? dateStyle : KVWatermark::shortDateStyle;
    // Example: a style of -1, or one above `fullDateStyle`, prints as `shortDateStyle`.
    return platform::DateStyleFormatter::dateStampText(date, platform::DateStyle(style), localeName);
}

std::optional<platform::TextLayout> markLayout(
    const KVWatermark &watermark, const QString &text, const QSize &photoSize)
{
    // Example: a proportion of 0.25 on a photo 4000 pixels wide targets 1000 pixels.
    return layout(watermark, text, photoSize.width() * watermark.sizeProportion(), markSearch);
}

QSize markBitmapSize(const platform::TextLayout &layout)
{
    if (!layout.hasArea())
        return QSize();
    const QSizeF box = layout.size();
    // Truncation rounds down: a 120.7 × 30.4 box gives 120 × 30, and a side below one pixel
    // becomes 0, which makes the size empty.
    return {int(box.width()), int(box.height())};
}

QSize markBox(const platform::TextLayout &layout, double degrees)
{
    return watermarkGeometry::rotatedPixelBoxSize(markBitmapSize(layout), degrees);
}

qsizetype paintMark(QPainter &painter, const platform::TextLayout &layout, const QPointF &boxTopLeft,
    double degrees, const QColor &color)
{
    const QSize bitmap = markBitmapSize(layout);
    // A mark whose bitmap is empty draws nothing and counts no glyphs.
    if (bitmap.isEmpty())
        return 0;
    const QSize box = markBox(layout, degrees);
    const QSizeF measured = layout.size();
    painter.save();
    // Moves to the centre of the turned box, turns, then steps back by half the unturned bitmap,
    // so that the bitmap's centre lands on the box's centre at any angle.
    painter.translate(boxTopLeft + QPointF(box.width() / 2.0, box.height() / 2.0));
    painter.rotate(watermarkGeometry::normalizedAngle(degrees));
    painter.translate(-bitmap.width() / 2.0, -bitmap.height() / 2.0);
    // Shrinks the measured box onto the truncated bitmap. Example: measured 120.7 wide with a
    // bitmap of 120 gives a factor of about 0.994.
    painter.scale(bitmap.width() / measured.width(), bitmap.height() / measured.height());
    const qsizetype drawn = layout.draw(painter, QPointF(0, 0), color);
    painter.restore();
    return drawn;
}

std::optional<platform::TextLayout> scriptLayout(const KVWatermark &watermark, const QSize &photoSize)
{
    // Whitespace-only text counts as blank, though the layout below keeps the text's spaces.
    if (watermark.text().trimmed().isEmpty())
        return std::nullopt;
    const double targetWidth =
        std::round(watermark.sizeProportion() * photoSize.width() * 1000000.0) / 1000000.0;
    return layout(watermark, watermark.text(), targetWidth, scriptSearch);
}

} // namespace watermarkText
