#pragma once

#include "platform/FontRegistry.h"

#include <optional>

class KVWatermark;

/// The text commands of the Format menu and the font panel, on one watermark. Each setter of the
/// watermark announces its own change ("watermarkSettingsDidChange"), once. Main thread.
namespace KVTextCommands {

/// The font a watermark's text is drawn with, through the registry's aliases; none when its
/// font name is not installed under any alias.
std::optional<platform::FontFace> fontOf(const KVWatermark &watermark, const platform::FontRegistry &fonts);

/// The face that Bold or Italic would switch the watermark to: the member of its family with the
/// trait added, or removed when the font has it. None when the font is not installed or the
/// family has no such member.
std::optional<platform::FontFace> toggledFace(
    const KVWatermark &watermark, bool bold, const platform::FontRegistry &fonts);
/// Whether the watermark's font has the trait (bold or italic).
bool hasTrait(const KVWatermark &watermark, bool bold, const platform::FontRegistry &fonts);

/// Switches the font to the family's member with the bold (or italic) trait toggled; changes
/// nothing when there is none. The size stays.
void toggleTrait(KVWatermark &watermark, bool bold, const platform::FontRegistry &fonts);
void toggleUnderline(KVWatermark &watermark);
/// The font size plus `delta`, at most the largest size the size box takes (the menu keeps
/// Smaller off below 2).
void changeFontSize(KVWatermark &watermark, double delta);

/// The smallest font size from which Smaller is offered.
constexpr double smallestSizeForSmaller = 2.0;

} // namespace KVTextCommands
