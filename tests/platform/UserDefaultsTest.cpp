/*
 * Checks UserDefaults: user values over registered defaults, round trips through a property-list
 * file with exact types, typed reads that fall back on wrong types, damaged files moved aside,
 * foreign-typed entries kept, and concurrent writes from threads. Each file-backed test writes
 * through one instance and reads through a second one opened on the same path. The tests that
 * never reopen a store pass an empty path.
 */
#include "platform/UserDefaults.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSize>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using platform::UserDefaults;

TEST(UserDefaults, UserValuesOverrideRegisteredOnes)
{
    UserDefaults defaults(QString {});
    defaults.registerDefaults({{QStringLiteral("flag"), true}, {QStringLiteral("count"), qint64(3)}});
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("flag")));
    EXPECT_FALSE(defaults.hasUserValue(QStringLiteral("flag")));
    defaults.setBool(QStringLiteral("flag"), false);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("flag")));
    EXPECT_TRUE(defaults.hasUserValue(QStringLiteral("flag")));
    // Removing the user value brings the registered true back.
    defaults.removeObject(QStringLiteral("flag"));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("flag")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("count")), 3);
    EXPECT_FALSE(defaults.object(QStringLiteral("absent")).isValid());
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("absent")));
    // An absent key reads as a null string, not merely an empty one.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("absent")).isNull());
}

TEST(UserDefaults, EveryTypeSurvivesARestartExactly)
{
    testsupport::TempDir dir;
    // The file sits in a subdirectory that nothing has written before.
    const QString path = dir.file(QStringLiteral("prefs/Korvane.plist"));
    const QVariantMap values {
        {QStringLiteral("bool"), true},
        {QStringLiteral("int"), qint64(20)},
        {QStringLiteral("real"), 0.8},
        {QStringLiteral("string"), QStringLiteral("Mein Preset")},
        {QStringLiteral("data"), QByteArray("\x01\x02", 2)},
        {QStringLiteral("array"), QVariantList {qint64(1), true}},
        {QStringLiteral("dict"), QVariantMap {{QStringLiteral("x"), 1.5}}},
    };
    {
        // The block ends this instance before the second one reads the file.
        UserDefaults defaults(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ASSERT_TRUE(defaults.setObject(it.key(), it.value()));
    }
    UserDefaults reopened(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant got = reopened.object(it.key());
        // Type ids are compared as well, so a qint64 must not come back as another integer type.
        EXPECT_EQ(got.typeId(), it.value().typeId()) << it.key().toStdString();
        EXPECT_EQ(got, it.value()) << it.key().toStdString();
    }
    // 0.8 must come back bit for bit; any change in its written form would fail this exact
    // comparison.
    EXPECT_EQ(reopened.doubleForKey(QStringLiteral("real")), 0.8);
}

TEST(UserDefaults, TypedReadsFallBackOnWrongTypes)
{
    UserDefaults defaults(QString {});
    defaults.setObject(QStringLiteral("string true"), QStringLiteral("YES"));
    defaults.setObject(QStringLiteral("string junk"), QStringLiteral("abc"));
    defaults.setObject(QStringLiteral("int"), qint64(2));
    defaults.setObject(QStringLiteral("real"), 2.5);
    defaults.setObject(QStringLiteral("list"), QVariantList {true});
    // "YES" reads as true, "abc" as false, and integer 2 as true. A list reads as false.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("string true")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("string junk")));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("int")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("list")));
    // A real is not truncated: 2.5 reads as integer 0, not 2.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("real")), 0);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("string junk")), 0);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("int")), 2.0);
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("int")).isNull());
    // A type the file cannot hold is refused, and nothing is kept under its key.
    EXPECT_FALSE(defaults.setObject(QStringLiteral("unstorable"), QSize(1, 1)));
    EXPECT_FALSE(defaults.object(QStringLiteral("unstorable")).isValid());
}

TEST(UserDefaults, AnUnreadableFileIsKeptAsideAndNeverOverwritten)
{
    const QByteArray cases[] = {
        QByteArray("this is not a property list"),
        QByteArray("<plist><array><string>a foreign root</string></array></plist>"),
        QByteArray("<plist><dict><key>a</key>"), // truncated
    };
    for (const QByteArray &damaged : cases) {
        testsupport::TempDir dir;
        const QString path = dir.write(QStringLiteral("Korvane.plist"), damaged);
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.object(QStringLiteral("a")).isValid());
        // The first write must succeed without touching the damaged file.
        ASSERT_TRUE(defaults.setBool(QStringLiteral("fresh"), true));

        // Exactly one copy of the damaged file, with a suffix after "unreadable-", must exist,
        // byte for byte as it was.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("Korvane.plist.unreadable-*")});
        ASSERT_EQ(aside.size(), 1) << damaged.constData();
        EXPECT_EQ(testsupport::readFile(dir.file(aside.first())), damaged);
        EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("fresh")));
    }
}

TEST(UserDefaults, WrongTypesInAReadableFileAreKept)
{
    testsupport::TempDir dir;
    const QString path = dir.write(QStringLiteral("Korvane.plist"),
        "<plist><dict><key>showSidebar</key><string>maybe</string>"
        "<key>other</key><integer>4</integer></dict></plist>");
    UserDefaults defaults(path);
    // The string "maybe" reads as false but is not dropped. Writing another key rewrites the file
    // with it still in place.
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("showSidebar")));
    defaults.setBool(QStringLiteral("new"), true);
    UserDefaults reopened(path);
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("showSidebar")), QStringLiteral("maybe"));
    EXPECT_EQ(reopened.integerForKey(QStringLiteral("other")), 4);
}

TEST(UserDefaults, ConcurrentReadsAndWritesLoseNothing)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Korvane.plist"));
    UserDefaults defaults(path);
    defaults.registerDefaults({{QStringLiteral("cmEnabled"), true}});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 25; ++i) {
                // 4 threads × 25 keys give 100 distinct keys. The reopened store must hold every
                // one, so no write may replace the file with content missing another thread's
                // keys.
                defaults.setInteger(QStringLiteral("t%1-%2").arg(t).arg(i), i);
                EXPECT_TRUE(defaults.boolForKey(QStringLiteral("cmEnabled")));
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    UserDefaults reopened(path);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(reopened.integerForKey(QStringLiteral("t%1-%2").arg(t).arg(i)), i);
}
