#include "BatchFixture.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVProcessingViewController.h"
#include "app/KVSuccessViewController.h"
#include "controls/KVProgressIndicator.h"
#include "engine/KVBatchSettings.h"
#include "engine/KVOutputFolder.h"
#include "model/Localizer.h"
#include "platform/UsageStatistics.h"
#include "support/MessageCapture.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

std::shared_ptr<KVWatermark> textWatermark(const QString &words)
{
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setType(KVWatermarkType::text);
    watermark->setText(words);
    return watermark;
}

class BatchRun : public BatchFixture
{
protected:
    void enableMetadata() { delegate->settings().metadataSettings.setIsMetadataEnabled(true); }
};

} // namespace

// The output goes straight into a chosen folder that holds nothing visible; otherwise into a new
// sub-folder named after the settings in use, numbered when the name is taken.
TEST_F(BatchRun, OutputFolderIsTheChosenOneOrANewSubFolder)
{
    const QString both = QStringLiteral("[Watermark + Resize]");
    struct Case
    {
        const char *name;
        QStringList existing; // items in the chosen folder before the start
        QString expected; // the output folder, relative to the chosen one ("" for itself)
    };
    const Case cases[] = {
        {"empty", {}, ""},
        {"hidden only", {".git/config", ".keep"}, ""},
        {"visible item", {"notes.txt"}, both},
        {"name taken", {"notes.txt", both + "/x"}, both + " 2"},
        {"two names taken", {"notes.txt", both + "/x", both + " 2/x"}, both + " 3"},
        {"a file in the way", {both}, both + " 2"},
    };
    delegate->settings().watermarks = {textWatermark(QStringLiteral("© Ana"))};
    delegate->settings().resizeSettings.setIsResizeEnabled(true);
    delegate->settings().resizeSettings.width = 800;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = makeFolder(QStringLiteral("out-") + c.name);
        for (const QString &item : c.existing)
            dir.write(QStringLiteral("out-%1/%2").arg(c.name, item), "x");
        KVOutputReservations reservations;
        const std::optional<QString> folder =
            KVOutputFolder::outputFolder(chosen, delegate->enabledSettingsNames(), reservations);
        ASSERT_TRUE(folder);
        EXPECT_EQ(*folder, c.expected.isEmpty() ? chosen : chosen + "/" + c.expected);
        EXPECT_TRUE(QFileInfo(*folder).isDir());
        EXPECT_EQ(
            reservations.createdFolders(), c.expected.isEmpty() ? QStringList() : QStringList {*folder});
    }
}

TEST_F(BatchRun, SubFolderNamesFollowTheSettingsInUse)
{
    EXPECT_EQ(KVOutputFolder::joinedName({}), QStringLiteral("[unchanged]"));
    EXPECT_EQ(KVOutputFolder::joinedName({QStringLiteral("A/B")}), QStringLiteral("[A-B]"));

    EXPECT_TRUE(delegate->enabledSettingsNames().isEmpty());
    // Metadata counts when switched on, even when it keeps every kind.
    enableMetadata();
    EXPECT_EQ(delegate->enabledSettingsNames(), QStringList {QStringLiteral("Metadata")});
    // A blank text watermark and an incomplete resize do not count; the order is fixed.
    delegate->settings().watermarks = {textWatermark(QStringLiteral("  \n"))};
    delegate->settings().resizeSettings.setIsResizeEnabled(true);
    delegate->settings().renameSettings.setIsRenameEnabled(true);
    delegate->settings().optimizeSettings.setIsOptimizeEnabled(true);
    delegate->settings().formatSettings.setIsFormatEnabled(true);
    EXPECT_EQ(delegate->enabledSettingsNames(), (QStringList {"Optimize", "Format", "Metadata", "Rename"}));
    delegate->settings().watermarks << textWatermark(QStringLiteral("mark"));
    delegate->settings().resizeSettings.width = 10;
    EXPECT_EQ(delegate->enabledSettingsNames(),
        (QStringList {"Watermark", "Resize", "Optimize", "Format", "Metadata", "Rename"}));
}

TEST_F(BatchRun, AddedFoldersGetTheirOwnOutputSubFolders)
{
    QMap<QString, QString> roots {{"/a/Photos", "/a/Photos"}, {"/b/Photos", "/b/Photos"},
        {"/c/Photos", "/c/Photos"}, {"/d/Trip", "/d/Trip"}};
    KVOutputFolder::assignRootFolders(roots, QStringLiteral("/out"));
    EXPECT_EQ(roots,
        (QMap<QString, QString> {{"/a/Photos", "/out/Photos"}, {"/b/Photos", "/out/Photos 2"},
            {"/c/Photos", "/out/Photos 3"}, {"/d/Trip", "/out/Trip"}}));
}

// Each check of the start either lets the batch run or stops it with the matching alert before
// anything is queued.
TEST_F(BatchRun, StartChecksTheChosenFolder)
{
    struct Case
    {
        const char *name;
        bool listed, settings, cancelled, writable;
        std::optional<qint64> freeSpace;
        const char *alert; // none when the batch starts
        bool asked; // whether the folder dialog ran
    };
    const Case cases[] = {
        {"no photos", false, true, false, true, 1 << 30, nullptr, false},
        {"nothing to do", true, false, false, true, 1 << 30, nullptr, false},
        {"dialog cancelled", true, true, true, true, 1 << 30, nullptr, true},
        {"not writable", true, true, false, false, 1 << 30, "alert.noWritePermissions.title", true},
        {"999,999 bytes free", true, true, false, true, 999999, "alert.notEnoughDiskSpace.title", true},
        {"1,000,000 bytes free", true, true, false, true, 1000000, nullptr, true},
        {"free space unknown", true, true, false, true, std::nullopt, nullptr, true},
    };
    world->setGateOpen(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeDelegate();
        installFakes();
        alerts.requests.clear();
        chooserStarts.clear();
        delegate->setPathsToProcess(c.listed ? listPhotos({"a.jpg"}) : QStringList());
        delegate->settings().metadataSettings.setIsMetadataEnabled(c.settings);
        chosenFolder = c.cancelled ? std::nullopt : std::optional<QString>(makeFolder(c.name));
        probe.writable = c.writable;
        probe.freeSpace = c.freeSpace;

        delegate->startProcessing();
        EXPECT_EQ(chooserStarts.size(), c.asked ? 1 : 0);
        const bool started = c.asked && !c.cancelled && !c.alert;
        EXPECT_EQ(delegate->isProcessing(), started);
        EXPECT_EQ(window().currentViewTag(), started ? KVViewTag::processing : KVViewTag::editor);
        EXPECT_EQ(delegate->batch().outputDirectoryPath().has_value(), started);
        EXPECT_EQ(world->jobs.size(), started ? 1 : 0);
        if (c.alert) {
            ASSERT_EQ(alerts.requests.size(), 1);
            EXPECT_EQ(alerts.requests[0].title, text(c.alert));
            EXPECT_EQ(alerts.requests[0].style, KVAlertStyle::critical);
        } else {
            EXPECT_TRUE(alerts.requests.isEmpty());
        }
        delegate->cancelProcessing();
        world->jobs.clear();
    }
}

// Settings that would make every photo a single pixel, or leave out a watermark, are refused with
// their reasons before a folder is asked for; numbers beyond the largest never reach a batch.
TEST_F(BatchRun, SettingsThatMakeNoSenseAreRefusedBeforeAFolderIsAsked)
{
    const QStringList paths = listPhotos({"a.jpg", "b.jpg"});
    KVResizeSettings &resize = delegate->settings().resizeSettings;
    resize.setIsResizeEnabled(true);
    resize.resizeType = KVResizeType::percentage;
    resize.percentage = -50;
    chosenFolder = makeFolder(QStringLiteral("out"));

    delegate->startProcessing();
    EXPECT_TRUE(chooserStarts.isEmpty());
    EXPECT_FALSE(delegate->isProcessing());
    EXPECT_TRUE(world->jobs.isEmpty());
    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_EQ(alerts.requests[0].title, text("alert.batchCannotStart.title"));
    EXPECT_TRUE(alerts.requests[0].info.contains(QStringLiteral("percentage is -50 %")));

    EXPECT_FALSE(delegate->batch().start(paths, KVBatchSettings::snapshot(delegate->settings(), {}, true),
        *chosenFolder, std::make_shared<KVOutputReservations>(), std::numeric_limits<qint64>::max()));
    EXPECT_TRUE(world->jobs.isEmpty());
}

// A batch queues one job per photo with its serial number, logs the queue width, counts each
// result on the progress screen and ends on the success screen.
TEST_F(BatchRun, RunsOneJobPerPhotoAndEndsOnTheSuccessScreen)
{
    defaults.setObject(QStringLiteral("maxConcurrentOperationCount"), qint64(3));
    const QStringList paths = listPhotos({"a.jpg", "b.jpg", "c.jpg"});
    delegate->settings().renameSettings.setIsRenameEnabled(true);
    delegate->settings().renameSettings.startingNumber = 7;
    chosenFolder = makeFolder(QStringLiteral("out"));
    QList<platform::UsageStatistics::Event> events;
    const auto token = platform::UsageStatistics::shared().addListener(
        [&](const platform::UsageStatistics::Event &event) { events << event; });

    world->setGateOpen(false);
    testsupport::MessageCapture log;
    delegate->startProcessing();
    platform::UsageStatistics::shared().removeListener(token);
    EXPECT_TRUE(
        log.contains(QStringLiteral("Use software renderer: true, max concurrent operation count: 3.")));
    EXPECT_EQ(delegate->batch().queue().maxConcurrentOperationCount(), 3);
    ASSERT_EQ(world->jobs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world->jobs[i].path, paths[i]);
        EXPECT_EQ(world->jobs[i].serialNumber, 7 + i);
        EXPECT_EQ(world->jobs[i].outputDirectoryPath, *chosenFolder);
        EXPECT_EQ(world->jobs[i].reservations, delegate->batch().outputReservations());
    }
    // Every job reads one copy of the settings, taken at the start.
    delegate->settings().renameSettings.startingNumber = 100;
    delegate->settings().renameSettings.setIsRenameEnabled(false);
    ASSERT_TRUE(world->jobs[0].settings);
    EXPECT_EQ(world->jobs[1].settings, world->jobs[0].settings);
    EXPECT_TRUE(world->jobs[0].settings->renameSettings.isRenameEnabled());
    EXPECT_EQ(world->jobs[0].settings->renameSettings.startingNumber, 7);
    QStringList eventNames;
    for (const auto &event : events)
        eventNames << event.name;
    EXPECT_EQ(eventNames,
        (QStringList {"processFiles", "watermark", "resize", "optimize", "metadata", "convert", "rename"}));
    EXPECT_EQ(events[0].parameters.value("count").toLongLong(), 3);
    EXPECT_EQ(events[0].parameters.value("watermarkCount").toLongLong(), 0);
    EXPECT_EQ(events[1].parameters.value("state").toLongLong(), 0); // no watermark
    EXPECT_EQ(events[6].parameters.value("state").toLongLong(), 1); // rename on

    KVProcessingViewController *processing = window().processingVC();
    EXPECT_EQ(processing->lblInfo()->text(), QStringLiteral("0 of 3 photos done"));
    EXPECT_DOUBLE_EQ(processing->progressIndicator()->doubleValue(), 0.0001);
    world->setGateOpen(true);
    ASSERT_TRUE(waitForBatchEnd());
    EXPECT_EQ(processing->lblInfo()->text(), QStringLiteral("3 of 3 photos done"));
    EXPECT_DOUBLE_EQ(processing->progressIndicator()->doubleValue(), 100);
    EXPECT_EQ(window().currentViewTag(), KVViewTag::success);
    EXPECT_EQ(window().successVC()->lblInfo()->text(), QStringLiteral("3 photos processed"));
    EXPECT_EQ(window().successVC()->outputDirectoryPath(), chosenFolder);
    EXPECT_FALSE(delegate->batch().outputDirectoryPath());
    EXPECT_EQ(delegate->batch().numberOfFilesProcessed(), 3);
    EXPECT_TRUE(alerts.requests.isEmpty());
    EXPECT_TRUE(delegate->pathsToProcess().isEmpty()); // nothing failed, nothing stays listed
    EXPECT_EQ(itemsBelow(*chosenFolder), (QStringList {"a.jpg", "b.jpg", "c.jpg"}));

    // Without rename the numbers start at 0.
    world->jobs.clear();
    enableMetadata();
    listPhotos({"a.jpg", "b.jpg"});
    delegate->startProcessing();
    ASSERT_TRUE(waitForBatchEnd());
    ASSERT_EQ(world->jobs.size(), 2);
    EXPECT_EQ(world->jobs[0].serialNumber, 0);
    EXPECT_EQ(world->jobs[1].serialNumber, 1);
}

// Failed photos are counted and stay listed; a batch in which every photo fails still ends on
// the success screen.
TEST_F(BatchRun, FailedPhotosStayListed)
{
    enableMetadata();
    struct Case
    {
        QStringList failing;
        const char *title;
        const char *info;
        QString alert;
    };
    const Case cases[] = {
        {{"b.jpg"}, "success.title", "2 photos processed", text("alert.oneSkippedFile.title")},
        {{"a.jpg", "c.jpg"}, "success.title", "1 photo processed", "2 photos were skipped"},
        {{"a.jpg", "b.jpg", "c.jpg"}, "failure.title", "0 photos processed", "3 photos were skipped"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing.join(",").toStdString());
        alerts.requests.clear();
        const QStringList paths = listPhotos({"a.jpg", "b.jpg", "c.jpg"});
        chosenFolder = makeFolder(QStringLiteral("out-") + c.failing.join(""));
        world->failingNames = QSet<QString>(c.failing.begin(), c.failing.end());
        delegate->startProcessing();
        ASSERT_TRUE(waitForBatchEnd());
        EXPECT_EQ(window().currentViewTag(), KVViewTag::success);
        EXPECT_EQ(window().successVC()->lblSuccess()->text(), text(c.title));
        EXPECT_EQ(window().successVC()->lblInfo()->text(), c.info);
        ASSERT_EQ(alerts.requests.size(), 1);
        EXPECT_EQ(alerts.requests[0].title, c.alert);
        EXPECT_EQ(delegate->batch().numberOfFilesFailed(), c.failing.size());
        QStringList failedPaths;
        for (const QString &path : paths) {
            if (c.failing.contains(platform::Files::lastPathComponent(path)))
                failedPaths << path;
        }
        QStringList listed = delegate->pathsToProcess();
        listed.sort();
        EXPECT_EQ(listed, failedPaths);
        EXPECT_TRUE(delegate->rootFoldersDictionary().isEmpty());
    }
}

// Stopping a batch removes exactly what it wrote: the photos and the folders it made, but not a
// hidden file that was there before, nor a file someone else put into the folder meanwhile.
TEST_F(BatchRun, CancelRemovesExactlyWhatTheBatchCreated)
{
    enableMetadata();
    defaults.setObject(QStringLiteral("maxConcurrentOperationCount"), qint64(1));
    listPhotos({"sub/c.jpg", "a.jpg", "sub/d.jpg", "b.jpg"});
    struct Case
    {
        const char *name;
        QStringList before; // in the chosen folder
        QStringList after; // left after the stop
    };
    const Case cases[] = {
        {"hidden only", {".hidden"}, {".hidden", "unrelated.txt"}},
        // The folder it made stays for the other file, and stays known for one Korvane made.
        {"visible item", {"mine.txt"},
            {"[Metadata]", "[Metadata]/.korvane-output", "[Metadata]/unrelated.txt", "mine.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chosenFolder = makeFolder(c.name);
        for (const QString &item : c.before)
            dir.write(QStringLiteral("%1/%2").arg(c.name, item), "keep");
        world->setGateOpen(false);
        delegate->startProcessing();
        ASSERT_TRUE(delegate->isProcessing());
        const QString output = *delegate->batch().outputDirectoryPath();
        // Someone else puts a file into the output folder; two photos are written, the others are still at
        // the gate when the stop comes.
        QFile::copy(dir.write(QStringLiteral("elsewhere.txt"), "theirs"), output + "/unrelated.txt");
        world->allow(2);
        ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->batch().numberOfFilesProcessed() >= 2; }));
        EXPECT_EQ(itemsBelow(output).filter(QStringLiteral(".jpg")), (QStringList {"a.jpg", "sub/c.jpg"}));

        delegate->cancelProcessing();
        EXPECT_EQ(itemsBelow(*chosenFolder), c.after);
        for (const QString &item : c.before)
            EXPECT_EQ(testsupport::readFile(*chosenFolder + "/" + item), QByteArray("keep"));
        EXPECT_FALSE(delegate->isProcessing());
        EXPECT_EQ(delegate->batch().numberOfFilesProcessed(), 0);
        EXPECT_EQ(delegate->batch().numberOfFilesFailed(), 0);
        EXPECT_FALSE(delegate->batch().outputDirectoryPath());
        EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
        EXPECT_EQ(delegate->pathsToProcess().size(), 4);
    }
}

// Reports that arrive after a stop belong to no batch: they change no counter, show no screen and
// never replace the photo list.
TEST_F(BatchRun, ResultsOfAStoppedBatchAreIgnored)
{
    enableMetadata();
    const QStringList paths = listPhotos({"a.jpg"});
    chosenFolder = makeFolder(QStringLiteral("out"));
    world->setGateOpen(true);
    delegate->startProcessing();
    // The photo is done and its report is on its way to the main thread when the user stops.
    delegate->batch().queue().waitUntilAllOperationsAreFinished();
    const qint64 stopped = delegate->batch().batchNumber();
    delegate->cancelProcessing();
    EXPECT_GT(delegate->batch().batchNumber(), stopped);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->batch().numberOfFilesProcessed(), 0);
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
    EXPECT_EQ(delegate->pathsToProcess(), paths);
    EXPECT_TRUE(itemsBelow(*chosenFolder).isEmpty());

    // The next batch counts its own results only.
    delegate->startProcessing();
    ASSERT_TRUE(waitForBatchEnd());
    EXPECT_EQ(delegate->batch().numberOfFilesProcessed(), 1);
}

// Quitting during a batch asks first; stopping removes the batch's output, declining leaves the
// batch running, and a batch that finished while the question showed keeps its output.
TEST_F(BatchRun, QuitDuringABatchAsksAndStopsIt)
{
    // The batch start marks the preset as edited; the preset question at quit is tested with the presets.
    defaults.setBool(QStringLiteral("dontAskAgainDiscardPresetChangesBeforeQuitting"), true);
    enableMetadata();
    listPhotos({"a.jpg", "b.jpg"});
    chosenFolder = makeFolder(QStringLiteral("out"));
    world->setGateOpen(false);
    delegate->startProcessing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return world->waitingCount() > 0; }));

    alerts.requests.clear();
    ScriptedAlertRunner declining({AlertAnswer {KVModalResponse::secondButton, 0}});
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::cancel);
    ASSERT_EQ(declining.requests.size(), 1);
    EXPECT_EQ(declining.requests[0].title, QStringLiteral("Korvane is still processing photos"));
    EXPECT_EQ(declining.requests[0].buttons, (QStringList {text("button-yes"), text("button-no")}));
    EXPECT_FALSE(declining.requests[0].showsSuppressionButton);
    EXPECT_TRUE(delegate->isProcessing());

    world->allow(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->batch().numberOfFilesProcessed() >= 1; }));
    EXPECT_FALSE(itemsBelow(*chosenFolder).isEmpty());
    ScriptedAlertRunner agreeing({AlertAnswer {KVModalResponse::firstButton, 0}});
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::terminateNow);
    EXPECT_FALSE(delegate->isProcessing());
    EXPECT_EQ(delegate->batch().numberOfFilesProcessed(), 0);
    EXPECT_TRUE(itemsBelow(*chosenFolder).isEmpty());

    // Without a batch nothing is asked.
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::terminateNow);
    EXPECT_EQ(agreeing.requests.size(), 1);
}

TEST_F(BatchRun, ABatchThatEndsWhileQuitAsksKeepsItsOutput)
{
    // The batch start marks the preset as edited; the preset question at quit is tested with the presets.
    defaults.setBool(QStringLiteral("dontAskAgainDiscardPresetChangesBeforeQuitting"), true);
    enableMetadata();
    listPhotos({"a.jpg"});
    chosenFolder = makeFolder(QStringLiteral("out"));
    delegate->startProcessing();

    /// Answers Stop only after the batch has finished in the meantime.
    struct SlowAnswer : AlertRunner
    {
        AlertAnswer run(const AlertRequest &request) override
        {
            if (request.title.contains(QStringLiteral("still processing")))
                testsupport::waitUntil([] { return !AppDelegate::shared()->isProcessing(); });
            return {};
        }
    } slowAnswer;
    AlertRunner::setCurrent(&slowAnswer);
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::terminateNow);
    AlertRunner::setCurrent(&alerts);
    EXPECT_EQ(itemsBelow(*chosenFolder), QStringList {QStringLiteral("a.jpg")});
}

// A stop without questions (the session ends) also removes what the batch wrote.
TEST_F(BatchRun, EndingTheApplicationStopsTheBatch)
{
    enableMetadata();
    listPhotos({"a.jpg", "b.jpg"});
    chosenFolder = makeFolder(QStringLiteral("out"));
    world->setGateOpen(false);
    delegate->startProcessing();
    world->allow(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->batch().numberOfFilesProcessed() >= 1; }));
    ASSERT_TRUE(delegate->isProcessing());
    delegate->applicationWillTerminate();
    EXPECT_FALSE(delegate->isProcessing());
    EXPECT_TRUE(itemsBelow(*chosenFolder).isEmpty());
}
