/*
 * Turns Format-menu text commands into changes on one watermark. The font commands resolve the
 * stored font name through the registry, ask it to convert the face toward the trait it lacks or
 * away from the one it has, and store the result's PostScript name. Underline and size change the
 * watermark directly, and the size is capped at the size box's maximum.
 */
#include "app/KVTextCommands.h"

#include "model/KVWatermark.h"

namespace KVTextCommands {

namespace {

// The face itself picks the direction: a bold face asks for unbold and any other for bold; italic
// works the same way.
platform::FontTrait toggling(const platform::FontFace &face, bool bold)
{
    using platform::FontTrait;
    if (bold)
        return platform::FontRegistry::isBold(face) ? FontTrait::unbold : FontTrait::bold;
    return face.isItalic() ? FontTrait::unitalic : FontTrait::italic;
}

} // namespace

std::optional<platform::FontFace> fontOf(const KVWatermark &watermark, const platform::FontRegistry &fonts)
{
    return fonts.resolve(watermark.fontName());
}

std::optional<platform::FontFace> toggledFace(
    const KVWatermark &watermark, bool bold, const platform::FontRegistry &fonts)
{
    const std::optional<platform::FontFace> face = fontOf(watermark, fonts);
    if (!face)
        return std::nullopt;
    platform::FontFace converted = fonts.convert(*face, toggling(*face, bold));
    // An unchanged PostScript name counts as no such member in the family, so no face is offered
    // and toggleTrait changes nothing.
    if (converted.postScriptName == face->postScriptName)
        return std::nullopt;
    return converted;
}

bool hasTrait(const KVWatermark &watermark, bool bold, const platform::FontRegistry &fonts)
{
    const std::optional<platform::FontFace> face = fontOf(watermark, fonts);
    return face && (bold ? platform::FontRegistry::isBold(*face) : face->isItalic());
}

void toggleTrait(KVWatermark &watermark, bool bold, const platform::FontRegistry &fonts)
{
    if (const std::optional<platform::FontFace> face = toggledFace(watermark, bold, fonts))
        watermark.setFontName(face->postScriptName);
}

void toggleUnderline(KVWatermark &watermark)
{
    watermark.setIsUnderline(!watermark.isUnderline());
}

void changeFontSize(KVWatermark &watermark, double delta)
{
    // Only the top is clamped here; how low the size goes is left to the menu, which offers
    // Smaller only from smallestSizeForSmaller.
    watermark.setFontSize(std::min(watermark.fontSize() + delta, double(KVWatermark::fontSizeRange.maximum)));
}

} // namespace KVTextCommands
