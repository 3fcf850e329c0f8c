#pragma once

namespace platform {
class UserDefaults;
class UsageStatistics;
} // namespace platform

/// The application menu's commands on the user defaults.
namespace KVPreferenceCommands {

/// Brings back every question whose "don't ask again" box was ticked: writes false under
/// "dontAskAgainClearGallery", "dontAskAgainDiscardPresetChanges",
/// "dontAskAgainDiscardPresetChangesBeforeQuitting" and "dontAskAgainReplacePreset", in that order.
void resetAllDialogWarnings(platform::UserDefaults &defaults);

/// Inverts "SendStatistics" and switches the usage statistics to the new value.
void toggleSendStatistics(platform::UserDefaults &defaults, platform::UsageStatistics &statistics);

} // namespace KVPreferenceCommands
