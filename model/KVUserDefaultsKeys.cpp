/*
 * Builds the values registered as fallbacks in the shared user-defaults store, and wraps typed
 * reads and writes of the keys, each key turned into its stored string by rawValue. Registration
 * must come before the first boolForKey so that an unset key reads the value listed here.
 */
#include "model/KVUserDefaultsKeys.h"

#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

namespace KorvaneDefaults {

QVariantMap registeredDefaults()
{
    using K = KVUserDefaultsKeys;
    // Keys missing from this map, such as currentPresetName and maxConcurrentOperationCount, get
    // no registered value.
    return {
        {rawValue(K::hasLaunchedBefore), false},
        {rawValue(K::dontAskAgainDiscardPresetChanges), false},
        {rawValue(K::dontAskAgainDiscardPresetChangesBeforeQuitting), false},
        {rawValue(K::dontAskAgainClearGallery), false},
        {rawValue(K::dontAskAgainReplacePreset), false},
        {rawValue(K::showSidebar), true},
        {rawValue(K::welcomeWindowWasShown), false},
        {rawValue(K::watermarkQuickTourWasShown), false},
        {rawValue(K::useSoftwareRenderer), true},
        {rawValue(K::cmEnabled), true},
        {rawValue(K::sendStatistics), true},
    };
}

void initializeDefaults(platform::UserDefaults &defaults)
{
    defaults.registerDefaults(registeredDefaults());
}

void initializeDefaults()
{
    initializeDefaults(shared());
}

platform::UserDefaults &shared()
{
    return platform::UserDefaults::standard();
}

bool boolForKey(KVUserDefaultsKeys key)
{
    return shared().boolForKey(rawValue(key));
}

void setBool(KVUserDefaultsKeys key, bool value)
{
    shared().setBool(rawValue(key), value);
}

std::optional<int> maxConcurrentOperationCount(const platform::UserDefaults &defaults)
{
    const QVariant value = defaults.object(rawValue(KVUserDefaultsKeys::maxConcurrentOperationCount));
    // Only a stored integer counts; a real, a boolean or a string is ignored.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        break;
    default:
        return std::nullopt;
    }
    const qint64 count = value.toLongLong();
    // Example: a stored 32 or 0 gives none, so the caller keeps its own queue width, and 8 gives
    // 8. The bounds are checked on the 64-bit value before narrowing, so a large number cannot
    // wrap into range.
    if (count < 1 || count > 20)
        return std::nullopt;
    return int(count);
}

} // namespace KorvaneDefaults
