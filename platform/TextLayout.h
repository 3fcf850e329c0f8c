#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

namespace platform {

/// A watermark's text laid out at a size given in photo pixels: the one text measurement and
/// drawing shared by the batch and the preview, so both put the same glyphs in the same box.
///
/// The size is the em in pixels, whatever the resolution of the device drawn on: the text is laid
/// out once, unhinted, at a fixed reference size on a 72-dpi device and drawn scaled, so sizes
/// may be fractional and every measure scales exactly with the size. Lines break only at line
/// breaks ("\n", "\r\n", "\r", U+2028, U+2029), never to fit a width. The box ("glyph box") is as
/// wide as the widest line, trailing spaces included, and as high as the sum of the line heights
/// (ascent + descent + leading of each line); an empty text has an empty box.
///
/// A layout is cheap to copy; copies and resized layouts share the laid-out glyphs. Layouts may
/// be made on any thread, but a layout and its copies belong to the thread that made it.
class TextLayout
{
public:
    /// The largest size a text is laid out or drawn at, in pixels (the search stops there).
    static constexpr double maximumPixelSize = 65536;

    /// The font a watermark names by PostScript name: the installed face (through the font
    /// registry and its aliases), else the system font. None when no font can be made (no
    /// application object).
    static std::optional<QFont> watermarkFont(const QString &postScriptName);

    /// `text` in the face of `font` (its own size and decorations are ignored) at an em of
    /// `pixelSize` pixels, underlined once across each line when `underline` is set. A size that is
    /// not positive, not finite or above `maximumPixelSize` gives a layout without area.
    TextLayout(const QString &text, const QFont &font, double pixelSize, bool underline);

    const QString &text() const;
    double pixelSize() const { return m_pixelSize; }
    bool isUnderlined() const;

    /// The glyph box at this size, in pixels.
    QSizeF size() const;
    /// True when both sides of the box are positive and finite: there is something to draw.
    bool hasArea() const;

    /// The same text and face at another size (shares the laid-out glyphs).
    TextLayout withPixelSize(double pixelSize) const;

    /// Draws the text in `color` (its alpha included) with the box's top-left corner at `topLeft`
    /// in the painter's current coordinates, which count as pixels at this layout's size.
    /// Antialiased; the painter's state is left as it was. Only the glyphs whose ink can reach the
    /// painter's clip (or its device, without a clip) are drawn, so a text far larger than what it
    /// is drawn on costs only what shows. Returns the number of glyphs drawn.
    qsizetype draw(QPainter &painter, const QPointF &topLeft, const QColor &color) const;

    /// The text drawn in `color` at (0, 0) into a transparent premultiplied ARGB image of the box's
    /// size rounded up; a null image for a layout without area.
    QImage image(const QColor &color) const;

private:
    struct Glyphs;
    TextLayout(std::shared_ptr<const Glyphs> glyphs, double pixelSize);
    double scale() const;

    std::shared_ptr<const Glyphs> m_glyphs;
    double m_pixelSize = 0;
};

/// How the proportional search compares a measured size with its target.
enum class MeasureRounding {
    exact, ///< the measured size as it is
    wholePixels, ///< the measured size rounded up to whole pixels
};

/// The steps of the proportional search: font sizes 1, 1 + step, 1 + 2 × step ... pixels.
struct ProportionalSearch
{
    double step = 0.1;
    MeasureRounding rounding = MeasureRounding::exact;
};

/// The text of `layout` grown to fill `targetWidth` pixels: the smallest size on the search's grid
/// at which the text measures at least `targetWidth` wide and at least as high as the text's own
/// aspect ratio asks (height ÷ width × target width, rounded half away from zero), or the largest
/// size allowed when even that falls short. None (nothing to draw) when `layout` measures zero or
/// not finite, when the target is not finite, or when both targets are 0 or less.
std::optional<TextLayout> proportionallySized(
    const TextLayout &layout, double targetWidth, const ProportionalSearch &search = {});

} // namespace platform
