/*
 * Tests KVBatchSettings: when a batch copies files instead of rendering them, and that a snapshot
 * is detached from later edits to the live settings, roots and marks, while its own marks post no
 * notifications.
 */
#include "engine/KVBatchSettings.h"

#include "BatchSettingsFixture.h"

#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

using batchfixture::settingsWith;
using batchfixture::Switches;
using batchfixture::watermark;

TEST(KVBatchSettings, CopiesTheFileOnlyWhenNothingChangesPixelsOrMetadataAndRenameOrOptimiseIsOn)
{
    struct Case
    {
        const char *name;
        Switches switches;
        bool copies;
    };
    // Copying needs rename or optimise on, and nothing that changes pixels or metadata. Resize
    // without values does not count as a change, nor do marks that are blank text or blank script.
    // A date stamp does count, and so does format even set to dontChange, metadata that drops a
    // kind, or one real mark among blanks.
    const Case cases[] = {
        {"rename only", {.rename = true}, true},
        {"optimise only", {.optimize = true}, true},
        {"rename and optimise", {.rename = true, .optimize = true}, true},
        {"nothing on", {}, false},
        {"metadata keeping every kind, with rename", {.rename = true, .metadataKept = 7}, true},
        {"metadata keeping every kind, alone", {.metadataKept = 7}, false},
        {"metadata dropping GPS, with rename", {.rename = true, .metadataKept = 6}, false},
        {"format on, with rename", {.rename = true, .format = KVFormatSettings::KVOutputType::dontChange},
            false},
        {"resize on without its values, with rename", {.rename = true, .resize = true}, true},
        {"resize on with a width, with rename", {.rename = true, .resizeWidth = 800}, false},
        {"blank text watermark, with rename",
            {.watermarks = {watermark(KVWatermarkType::text, QStringLiteral(" \n\t"))}, .rename = true},
            true},
        {"blank script and text, with optimise",
            {.watermarks = {watermark(KVWatermarkType::script),
                 watermark(KVWatermarkType::text, QStringLiteral("  "))},
                .optimize = true},
            true},
        {"date stamp, with rename", {.watermarks = {watermark(KVWatermarkType::datestamp)}, .rename = true},
            false},
        {"blank text then a real one, with rename",
            {.watermarks = {watermark(KVWatermarkType::text, QStringLiteral(" ")),
                 watermark(KVWatermarkType::text, QStringLiteral("©"))},
                .rename = true},
            false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settingsWith(c.switches)->copiesInsteadOfRendering(), c.copies);
    }
}

TEST(KVBatchSettings, TheSnapshotIsIndependentOfLaterEditsAndAnnouncesNothing)
{
    auto mark = std::make_shared<KVWatermark>();
    mark->setText(QStringLiteral("Harbour"));
    KVSettings live;
    live.watermarks = {mark};
    live.resizeSettings.setIsResizeEnabled(true);
    live.resizeSettings.width = 1024;
    live.renameSettings.setIsRenameEnabled(true);
    live.renameSettings.name = QStringLiteral("trip");
    QMap<QString, QString> roots {{QStringLiteral("/pics/Trip"), QStringLiteral("/out/Trip")}};

    const auto snapshot = KVBatchSettings::snapshot(live, roots, false);

    int posted = 0;
    // Counts change announcements from any watermark, to check which of the edits below post one.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("watermarkSettingsDidChange"), nullptr,
        [&](const platform::Notification &) { ++posted; });
    mark->setText(QStringLiteral("Changed"));
    live.resizeSettings.width = 10;
    live.renameSettings.name = QStringLiteral("other");
    roots.clear();
    // Only the live mark's text edit posts an announcement.
    EXPECT_EQ(posted, 1);

    ASSERT_EQ(snapshot->watermarks.size(), 1);
    // The snapshot still reads "Harbour", so its mark is a separate object, not the live one.
    EXPECT_EQ(snapshot->watermarks[0]->text(), QStringLiteral("Harbour"));
    EXPECT_EQ(snapshot->resizeSettings.width, 1024);
    EXPECT_EQ(snapshot->renameSettings.name, QStringLiteral("trip"));
    EXPECT_EQ(
        snapshot->rootFoldersDictionary.value(QStringLiteral("/pics/Trip")), QStringLiteral("/out/Trip"));
    // A snapshot made with false has colour management off.
    EXPECT_FALSE(snapshot->colorManagementEnabled);
    EXPECT_FALSE(snapshot->watermarks[0]->postsPropertyChangedNotifications());
    // Removes the observer, whose callback refers to the local counter posted.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}
