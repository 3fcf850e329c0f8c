/*
 * Tests KorvaneDefaults: registering the defaults gives every key its registered bool, and exactly
 * four keys read true. Registration stores no user value and writes no file.
 * maxConcurrentOperationCount accepts only a stored integer from 1 to 20.
 */
#include "model/KVUserDefaultsKeys.h"

#include "platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(UserDefaultsKeys, AFreshAccountReadsTheRegisteredValues)
{
    platform::UserDefaults defaults(QString {});
    KorvaneDefaults::initializeDefaults(defaults);
    // The only keys registered as true; every other KVUserDefaultsKeys case must read false.
    const QStringList trueKeys {QStringLiteral("showSidebar"), QStringLiteral("useSoftwareRenderer"),
        QStringLiteral("cmEnabled"), QStringLiteral("SendStatistics")};
    for (KVUserDefaultsKeys key : allCases<KVUserDefaultsKeys>()) {
        const QString raw = rawValue(key);
        EXPECT_EQ(defaults.boolForKey(raw), trueKeys.contains(raw)) << raw.toStdString();
        EXPECT_FALSE(defaults.hasUserValue(raw)) << "registration writes nothing";
    }
    EXPECT_EQ(KorvaneDefaults::registeredDefaults().size(), 11);
    // These two keys have no registered value, while SendStatistics does.
    EXPECT_FALSE(defaults.object(QStringLiteral("currentPresetName")).isValid());
    EXPECT_FALSE(defaults.object(QStringLiteral("maxConcurrentOperationCount")).isValid());
    EXPECT_TRUE(defaults.object(QStringLiteral("SendStatistics")).isValid());
}

TEST(UserDefaultsKeys, RegistrationWritesNothingToTheFile)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Korvane.plist"));
    {
        platform::UserDefaults defaults(path);
        KorvaneDefaults::initializeDefaults(defaults);
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(UserDefaultsKeys, QueueWidthOnlyFromAStoredIntegerFromOneToTwenty)
{
    struct Case
    {
        QVariant stored;
        std::optional<int> width;
    };
    // Only integers 1 to 20 pass. The string "5", the real 5.0 and true are rejected even though
    // each could be converted.
    const Case cases[] = {
        {QVariant(), std::nullopt},
        {qint64(0), std::nullopt},
        {qint64(1), 1},
        {qint64(20), 20},
        {qint64(21), std::nullopt},
        {qint64(-3), std::nullopt},
        {QStringLiteral("5"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {5.0, std::nullopt},
        {true, std::nullopt},
    };
    for (const Case &c : cases) {
        // Fresh defaults for each case, so an earlier stored value cannot leak into the next one.
        platform::UserDefaults defaults(QString {});
        defaults.setObject(QStringLiteral("maxConcurrentOperationCount"), c.stored);
        EXPECT_EQ(KorvaneDefaults::maxConcurrentOperationCount(defaults), c.width)
            << c.stored.toString().toStdString();
    }
}
