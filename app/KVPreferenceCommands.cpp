/*
 * Two menu commands on the user defaults. One clears four fixed "don't ask again" flags. The other
 * flips the statistics flag and passes the new value on to the statistics object.
 */
#include "app/KVPreferenceCommands.h"

#include "model/KVUserDefaultsKeys.h"
#include "platform/UsageStatistics.h"
#include "platform/UserDefaults.h"

namespace KVPreferenceCommands {

void resetAllDialogWarnings(platform::UserDefaults &defaults)
{
    for (KVUserDefaultsKeys key :
        {KVUserDefaultsKeys::dontAskAgainClearGallery, KVUserDefaultsKeys::dontAskAgainDiscardPresetChanges,
            KVUserDefaultsKeys::dontAskAgainDiscardPresetChangesBeforeQuitting,
            KVUserDefaultsKeys::dontAskAgainReplacePreset})
        defaults.setBool(rawValue(key), false);
}

void toggleSendStatistics(platform::UserDefaults &defaults, platform::UsageStatistics &statistics)
{
    const QString key = rawValue(KVUserDefaultsKeys::sendStatistics);
    // The new value is read once and used for both the default and the switch, so the two always
    // agree.
    const bool enabled = !defaults.boolForKey(key);
    defaults.setBool(key, enabled);
    statistics.setEnabled(enabled);
}

} // namespace KVPreferenceCommands
