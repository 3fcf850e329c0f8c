/*
 * Checks that KVNumbrelEvent and its parameter-name enum map to and from their string raw values
 * in declaration order, that name lookup is case-sensitive and that an empty name matches no case.
 * It also registers a listener on the shared UsageStatistics to confirm that sendUsageEvent
 * delivers event names with parameters keyed by name, and that the string overload marks the event
 * as a string event. The listener is removed before the checks run.
 */
#include "app/KVNumbrelEvent.h"

#include "platform/UsageStatistics.h"

#include <gtest/gtest.h>

TEST(KVNumbrelEvent, NamesAreTheCaseNamesAndUnknownNamesGiveNone)
{
    const QStringList events {"watermark", "resize", "optimize", "rename", "convert", "processFiles",
        "createPreset", "choosePreset", "metadata"};
    // The order of allCases must match the list above, and the size assertion stops the loop from
    // indexing past either end.
    const auto eventCases = allCases<KVNumbrelEvent>();
    ASSERT_EQ(qsizetype(eventCases.size()), events.size());
    for (std::size_t i = 0; i < eventCases.size(); ++i) {
        EXPECT_EQ(rawValue(eventCases[i]), events[qsizetype(i)]);
        EXPECT_EQ(fromRawValue<KVNumbrelEvent>(events[qsizetype(i)]), eventCases[i]);
    }
    const QStringList parameters {"count", "state", "type", "format", "dontEnlarge", "lockSize",
        "watermarkCount", "gps", "camera", "copyright", "all"};
    const auto parameterCases = allCases<KVNumbrelEventParameterName>();
    ASSERT_EQ(qsizetype(parameterCases.size()), parameters.size());
    for (std::size_t i = 0; i < parameterCases.size(); ++i)
        EXPECT_EQ(rawValue(parameterCases[i]), parameters[qsizetype(i)]);

    // Lookup is exact: a capitalised or lower-cased variant and the empty string all give no
    // value.
    EXPECT_FALSE(fromRawValue<KVNumbrelEvent>(u"Watermark"));
    EXPECT_FALSE(fromRawValue<KVNumbrelEventParameterName>(u"watermarkcount"));
    EXPECT_FALSE(fromRawValue<KVNumbrelEventParameterName>(u""));
}

TEST(KVNumbrelEvent, EventsCarryTheirParametersByName)
{
    QList<platform::UsageStatistics::Event> events;
    platform::UsageStatistics &statistics = platform::UsageStatistics::shared();
    // Collects every event sent while registered; it is removed before the assertions so later
    // sends in the process are not captured.
    const auto token = statistics.addListener([&](const auto &event) { events << event; });
    // Parameter names are turned into their raw strings, so the map below is keyed "count" and
    // "watermarkCount".
    sendUsageEvent(KVNumbrelEvent::processFiles,
        {{KVNumbrelEventParameterName::count, 3}, {KVNumbrelEventParameterName::watermarkCount, 0}});
    // The string overload sets isStringEvent and carries the empty string through as an empty
    // string value.
    sendUsageEvent(KVNumbrelEvent::createPreset, QString());
    statistics.removeListener(token);

    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].name, QStringLiteral("processFiles"));
    EXPECT_EQ(events[0].parameters,
        (QVariantMap {{QStringLiteral("count"), 3}, {QStringLiteral("watermarkCount"), 0}}));
    EXPECT_EQ(events[1].name, QStringLiteral("createPreset"));
    EXPECT_TRUE(events[1].isStringEvent);
    EXPECT_TRUE(events[1].stringValue.isEmpty());
}
