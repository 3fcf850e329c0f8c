#pragma once

#include "model/RawEnum.h"

#include <QVariantMap>

#include <optional>

namespace platform {
class UserDefaults;
}

/// Keys of the application's user defaults.
enum class KVUserDefaultsKeys {
    sendStatistics,
    currentPresetName,
    showSidebar,
    dontAskAgainDiscardPresetChanges,
    dontAskAgainDiscardPresetChangesBeforeQuitting,
    dontAskAgainClearGallery,
    dontAskAgainReplacePreset,
    hasLaunchedBefore,
    welcomeWindowWasShown,
    watermarkQuickTourWasShown,
    maxConcurrentOperationCount,
    useSoftwareRenderer,
    cmEnabled,
};

template<>
struct StringEnumTraits<KVUserDefaultsKeys>
{
    static constexpr std::array raw = {
        "SendStatistics",
        "currentPresetName",
        "showSidebar",
        "dontAskAgainDiscardPresetChanges",
        "dontAskAgainDiscardPresetChangesBeforeQuitting",
        "dontAskAgainClearGallery",
        "dontAskAgainReplacePreset",
        "KVHasLaunchedBefore",
        "welcomeWindowWasShown",
        "watermarkQuickTourWasShown",
        "maxConcurrentOperationCount",
        "useSoftwareRenderer",
        "cmEnabled",
    };
};

/// The application's registration of default values, and typed access to its keys.
namespace KorvaneDefaults {

/// The values registered at every start: ten booleans, then "SendStatistics".
QVariantMap registeredDefaults();

/// Registers those values with the store; writes nothing to the user's own values. Called once,
/// before any window is loaded.
void initializeDefaults(platform::UserDefaults &defaults);
void initializeDefaults();

/// The shared store every reader and writer of the keys uses.
platform::UserDefaults &shared();

bool boolForKey(KVUserDefaultsKeys key);
void setBool(KVUserDefaultsKeys key, bool value);

/// The stored width of the batch queue: a value only when an integer from 1 to 20 is stored.
std::optional<int> maxConcurrentOperationCount(const platform::UserDefaults &defaults);

} // namespace KorvaneDefaults
