#pragma once

#include "app/KVMenuCommand.h"

#include <QString>

#include <optional>

class KVWatermark;

namespace platform {
class FontRegistry;
}

/// What the menu validation reads of the application: a snapshot taken each time a menu opens
/// or a shortcut is tried.
struct KVMenuState
{
    /// The main window's editor screen exists.
    bool hasEditor = false;
    /// The editor screen is the one shown (not the processing or success screen).
    bool editorScreenShown = false;
    bool isProcessing = false;
    bool canStartProcessing = false;
    bool hasPhotos = false;
    /// The watermark of the options table's selected row, when a watermark row is selected.
    const KVWatermark *selectedWatermark = nullptr;
    bool hasUnsavedPresetChanges = false;
    /// The preset pop-up shows the default preset (its title is the localised default name).
    bool defaultPresetShown = false;
    /// Whether the editor's sidebar is shown; none without an editor.
    std::optional<bool> sidebarShown;
    /// The user default "SendStatistics".
    bool sendStatistics = false;
};

/// How a menu item shows for a command.
struct KVMenuItemState
{
    bool enabled = true;
    /// A check mark: on, off, or none for items that never carry one.
    std::optional<bool> checked;
    /// The key of the item's title in the "MainMenu" table, for items whose title changes.
    std::optional<QString> titleKey;
    bool hidden = false;

    friend bool operator==(const KVMenuItemState &, const KVMenuItemState &) = default;
};

/// Which menu items are enabled, checked and how they are titled.
///
/// Photo and sidebar commands need the editor screen; text commands need, beyond it, a selected
/// watermark that is not an image, and bold and italic a font of which the family has the other
/// member; settings edits and the preset commands are off while a batch runs, so the batch's
/// settings never change under it. Pure: the answer depends only on the arguments.
KVMenuItemState validateMenuCommand(
    KVMenuCommand command, const KVMenuState &state, const platform::FontRegistry &fonts);
