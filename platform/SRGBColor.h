#pragma once

#include <QColor>

namespace platform {

/// A colour in the sRGB colour space: red, green, blue and alpha from 0 to 1, alpha not
/// premultiplied. Components are kept as 32-bit floats, the precision of the stored colour form,
/// so a colour read from a preset and written back is bit for bit the same. Equality is exact,
/// component by component.
struct SRGBColor
{
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;

    friend bool operator==(const SRGBColor &, const SRGBColor &) = default;

    QColor toQColor() const { return QColor::fromRgbF(red, green, blue, alpha); }
    /// The colour converted to sRGB (QColor's 16-bit precision).
    static SRGBColor fromQColor(const QColor &color)
    {
        const QColor rgb = color.toRgb();
        return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    }
};

} // namespace platform
