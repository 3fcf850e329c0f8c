/*
 * Turns a command and a state snapshot into how its item shows, using small helpers for shared
 * rules: photo commands, the text watermark, bold or italic traits, and preset commands. Commands
 * without rules get the default state: enabled, with no mark, no title and not hidden.
 */
#include "app/KVMenuValidation.h"

#include "app/KVTextCommands.h"
#include "model/KVWatermark.h"

namespace {

// Photo commands need the editor screen shown and at least one photo.
bool photosEditable(const KVMenuState &state)
{
    return state.editorScreenShown && state.hasPhotos;
}

/// The watermark the text commands act on: a selected one that is not an image, while the
/// settings may be edited.
const KVWatermark *textWatermark(const KVMenuState &state)
{
    // Any of the three conditions yields no watermark, which disables every text command.
    if (!state.editorScreenShown || state.isProcessing || !state.selectedWatermark)
        return nullptr;
    // An image watermark is excluded, since text commands do not apply to it.
    return state.selectedWatermark->type() == KVWatermarkType::image ? nullptr : state.selectedWatermark;
}

KVMenuItemState enabledIf(bool enabled)
{
    // The other fields keep their defaults: no mark, no title and not hidden.
    return {.enabled = enabled};
}

KVMenuItemState traitItem(const KVMenuState &state, bool bold, const platform::FontRegistry &fonts)
{
    const KVWatermark *watermark = textWatermark(state);
    if (!watermark)
        return {.enabled = false, .checked = false};
    // Enabled only when the font family has the toggled face; the mark shows whether the watermark
    // has the trait now.
    return {.enabled = KVTextCommands::toggledFace(*watermark, bold, fonts).has_value(),
        .checked = KVTextCommands::hasTrait(*watermark, bold, fonts)};
}

KVMenuItemState presetItem(const KVMenuState &state, bool needsUnsavedChanges)
{
    if (state.isProcessing)
        return enabledIf(false);
    // Without an editor, the default-preset rule is skipped; with one, the default preset blocks
    // the command even when there are unsaved changes.
    if (!state.hasEditor)
        return enabledIf(!needsUnsavedChanges || state.hasUnsavedPresetChanges);
    return enabledIf(!state.defaultPresetShown && (!needsUnsavedChanges || state.hasUnsavedPresetChanges));
}

} // namespace

KVMenuItemState validateMenuCommand(
    KVMenuCommand command, const KVMenuState &state, const platform::FontRegistry &fonts)
{
    switch (command) {
    case KVMenuCommand::toggleSendStatistics:
        // Always enabled; only the mark changes.
        return {.checked = state.sendStatistics};
    case KVMenuCommand::import:
        return enabledIf(state.editorScreenShown && !state.isProcessing);
    case KVMenuCommand::start:
        // While processing, the item becomes Cancel and is always enabled.
        return {.enabled = state.isProcessing || state.canStartProcessing,
            .titleKey = state.isProcessing ? QStringLiteral("MainMenu_File_Cancel")
                                           : QStringLiteral("MainMenu_File_Start")};
    case KVMenuCommand::deleteSelected:
    case KVMenuCommand::deleteAll:
    case KVMenuCommand::showInFinder:
        return enabledIf(photosEditable(state));
    case KVMenuCommand::bold:
        return traitItem(state, true, fonts);
    case KVMenuCommand::italic:
        return traitItem(state, false, fonts);
    case KVMenuCommand::underline: {
        const KVWatermark *watermark = textWatermark(state);
        return {.enabled = watermark != nullptr, .checked = watermark && watermark->isUnderline()};
    }
    case KVMenuCommand::bigger:
        return enabledIf(textWatermark(state) != nullptr);
    case KVMenuCommand::smaller: {
        const KVWatermark *watermark = textWatermark(state);
        // Disabled once the size falls below the threshold, so Smaller cannot shrink the text
        // further.
        return enabledIf(watermark && watermark->fontSize() >= KVTextCommands::smallestSizeForSmaller);
    }
    case KVMenuCommand::saveCurrentPreset:
        return presetItem(state, true);
    case KVMenuCommand::renameCurrentPreset:
    case KVMenuCommand::deleteCurrentPreset:
        return presetItem(state, false);
    case KVMenuCommand::saveCurrentPresetAs:
        return enabledIf(!state.isProcessing);
    case KVMenuCommand::toggleSidebar: {
        KVMenuItemState item = enabledIf(state.editorScreenShown);
        // The title changes only when the sidebar state is known; otherwise the current title
        // stays.
        if (state.sidebarShown)
            item.titleKey = *state.sidebarShown ? QStringLiteral("MainMenu_View_Hide Sidebar")
                                                : QStringLiteral("MainMenu_View_Show Sidebar");
        return item;
    }
    case KVMenuCommand::releaseNotes:
        // Always disabled and hidden.
        return {.enabled = false, .hidden = true};
    case KVMenuCommand::showAbout:
    case KVMenuCommand::checkForUpdates:
    case KVMenuCommand::resetAllDialogWarnings:
    case KVMenuCommand::quit:
    case KVMenuCommand::showFonts:
    case KVMenuCommand::showColors:
    case KVMenuCommand::showHelp:
    case KVMenuCommand::openHomePage:
    case KVMenuCommand::welcome:
    case KVMenuCommand::watermarkQuickTour:
    case KVMenuCommand::sendFeedback:
        return {};
    }
    // Reached only by a value outside the enum, which gets the default state.
    return {};
}
