/*
 * Turns typed events and parameter names into their raw strings and passes them to the platform
 * usage statistics.
 */
#include "app/KVNumbrelEvent.h"

#include "platform/UsageStatistics.h"

void sendUsageEvent(
    KVNumbrelEvent event, std::initializer_list<std::pair<KVNumbrelEventParameterName, QVariant>> parameters)
{
    QVariantMap dictionary;
    // A name given twice keeps only its last value, since the map replaces on insert.
    for (const auto &[name, value] : parameters)
        dictionary.insert(rawValue(name), value);
    platform::UsageStatistics::sendEvent(rawValue(event), dictionary);
}

void sendUsageEvent(KVNumbrelEvent event, const QString &value)
{
    platform::UsageStatistics::sendEvent(rawValue(event), value);
}
