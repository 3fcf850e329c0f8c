/*
 * Tests the update checker: comparing versions one number at a time, picking the newest entry of
 * an RSS feed, judging a feed against an installed version, and running a full check against the
 * feed address stored in user defaults. The shared feed gives versions in three ways: an enclosure
 * attribute with a short version string, an element, and a bare enclosure attribute. It also has
 * one item with no version, and the tests expect 2.10 to win. Each result of a full check is then
 * shown through presentResult and caught by a scripted alert runner.
 */
#include "app/Updater.h"

#include "ScriptedAlertRunner.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:u="http://example.org/update">
  <channel>
    <title>Korvane</title>
    <item><title>Korvane 2.0.4</title>
      <enclosure url="https://example.org/korvane-2.0.4.tar.gz" u:version="204" u:shortVersionString="2.0.4"/></item>
    <item><title>Korvane 2.10</title><link>https://example.org/2.10</link><u:version>2.10</u:version></item>
    <item><title>Korvane 2.9.1</title><enclosure url="https://example.org/korvane-2.9.1.tar.gz" u:version="2.9.1"/></item>
    <item><title>Notes without a version</title></item>
  </channel>
</rss>)";

std::optional<Updater::Result> check(platform::UserDefaults &defaults)
{
    Updater updater(defaults);
    std::optional<Updater::Result> result;
    // The handler is connected before checkForUpdates, so a result emitted during that call is
    // still caught. If no result arrives within the 10000 wait, the optional stays empty and the
    // caller's ASSERT fails.
    QObject::connect(&updater, &Updater::checkFinished, [&](const Updater::Result &r) { result = r; });
    updater.checkForUpdates();
    testsupport::waitUntil([&] { return result.has_value(); }, 10000);
    return result;
}

} // namespace

TEST(Updater, VersionsCompareNumberByNumber)
{
    struct Case
    {
        const char *a;
        const char *b;
        int order;
    };
    const Case cases[] = {
        {"2.10", "2.9", 1},
        {"2.0", "2.0.0", 0},
        {"2.0.1", "2.0", 1},
        {"1.9.9", "2.0", -1},
        {"2.1-beta", "2.1", 0},
        {"", "0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
        // Checking both orders pins antisymmetry. "2.0" against "2.0.0" is 0 both ways, so missing
        // trailing numbers count as zero, and the "-beta" suffix makes "2.1-beta" equal "2.1".
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order);
    }
}

TEST(Updater, NewestEntryOfAFeed)
{
    const std::optional<AppcastEntry> newest = newestAppcastEntry(feed);
    ASSERT_TRUE(newest);
    // The first item's u:version of 204 would beat 2.10 number by number. Expecting 2.10 here
    // therefore requires that item to be ranked by its short version string, 2.0.4.
    EXPECT_EQ(newest->version, QStringLiteral("2.10"));
    EXPECT_EQ(newest->title, QStringLiteral("Korvane 2.10"));
    EXPECT_EQ(newest->link, QUrl(QStringLiteral("https://example.org/2.10")));

    EXPECT_FALSE(newestAppcastEntry("<rss><channel><item><title>x</title></item></channel></rss>"));
    // An unterminated document gives no entry at all, not one with version 3.
    EXPECT_FALSE(newestAppcastEntry("<rss><channel><item><u:version>3"));
    EXPECT_FALSE(newestAppcastEntry(QByteArray()));

    EXPECT_EQ(
        Updater::evaluate(feed, QStringLiteral("2.0.0"), {}).outcome, Updater::Outcome::updateAvailable);
    EXPECT_EQ(Updater::evaluate(feed, QStringLiteral("2.10"), {}).outcome, Updater::Outcome::upToDate);
    EXPECT_EQ(Updater::evaluate("junk", QStringLiteral("2.0"), {}).outcome, Updater::Outcome::unreadableFeed);
}

// A check reads the feed the user default names, and says so when there is none or it cannot be
// reached; each outcome is told in one alert.
TEST(Updater, ChecksTheFeedOnlyWhenAsked)
{
    testsupport::TempDir dir;
    const QString feedFile = dir.write(QStringLiteral("appcast.xml"), feed);
    struct Case
    {
        QString address;
        Updater::Outcome outcome;
    };
    const Case cases[] = {
        {QString(), Updater::Outcome::noFeed},
        {QStringLiteral("ftp://example.org/feed"), Updater::Outcome::noFeed},
        {QUrl::fromLocalFile(feedFile).toString(), Updater::Outcome::updateAvailable},
        {QUrl::fromLocalFile(dir.file(QStringLiteral("missing.xml"))).toString(),
            Updater::Outcome::unreachable},
        {QStringLiteral("http://127.0.0.1:9/appcast.xml"), Updater::Outcome::unreachable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        platform::UserDefaults defaults {QString()};
        // A null address leaves the key unset, which is how the first case gets noFeed. The ftp
        // address is stored but still counts as no feed.
        if (!c.address.isNull())
            defaults.setString(Updater::feedUrlKey(), c.address);
        const std::optional<Updater::Result> result = check(defaults);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, c.outcome);

        ScriptedAlertRunner runner;
        Updater::presentResult(*result);
        ASSERT_EQ(runner.requests.size(), 1);
        EXPECT_EQ(runner.requests[0].buttons.size(), 1);
        EXPECT_FALSE(runner.requests[0].title.isEmpty());
    }
}
