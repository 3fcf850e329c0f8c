/*
 * Tests the application delegate over the fixture's temporary defaults and report folder, from its
 * state before launch through termination. They cover its first state, the stored queue width, how
 * handed-over files reach the file intake, when settings changes are observed, and how presets
 * load. They also cover the font menu, statistics consent, the main menu and the crash report.
 * Most tests call applicationWillFinishLaunching, applicationDidFinishLaunching and
 * applicationWillTerminate in that order, as the platform would. Where a test has changed defaults
 * or files that the delegate reads only when built, makeDelegate rebuilds it.
 */
#include "app/AppDelegate.h"

#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"
#include "app/FeedbackForm.h"
#include "app/KVMainMenu.h"
#include "model/KVNotification.h"
#include "platform/NotificationCenter.h"
#include "platform/UsageStatistics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

using AppDelegateLaunch = AppDelegateFixture;

} // namespace

// A fresh delegate, before any launch callback, has no paths, no root folders, every settings
// group off, no output folder and no save path.
TEST_F(AppDelegateLaunch, StartsWithEmptyStateAndRegisteredDefaults)
{
    EXPECT_EQ(delegate->supportedFileTypes(),
        (QStringList {"public.jpeg", "public.png", "com.compuserve.gif", "public.tiff", "com.microsoft.bmp",
            "public.heic"}));
    EXPECT_TRUE(delegate->pathsToProcess().isEmpty());
    EXPECT_TRUE(delegate->rootFoldersDictionary().isEmpty());
    EXPECT_FALSE(delegate->settings().resizeSettings.isResizeEnabled());
    EXPECT_FALSE(delegate->settings().optimizeSettings.isOptimizeEnabled());
    EXPECT_FALSE(delegate->settings().formatSettings.isFormatEnabled());
    EXPECT_FALSE(delegate->settings().metadataSettings.isMetadataEnabled());
    EXPECT_FALSE(delegate->settings().renameSettings.isRenameEnabled());
    EXPECT_FALSE(delegate->isProcessing());
    EXPECT_EQ(delegate->batch().numberOfFilesProcessed(), 0);
    EXPECT_EQ(delegate->batch().numberOfFilesFailed(), 0);
    EXPECT_FALSE(delegate->batch().outputDirectoryPath());
    EXPECT_FALSE(delegate->savePath());
    EXPECT_FALSE(delegate->hasUnsavedPresetChanges());
    // Five is the width batchQueueWidth gives when nothing usable is stored.
    EXPECT_EQ(delegate->batch().queue().maxConcurrentOperationCount(), 5);
    EXPECT_EQ(delegate->mainEditorController()->currentViewTag(), KVViewTag::editor);
    EXPECT_FALSE(delegate->mainEditorController()->isVisible()); // shown once the launch has finished
    // showSidebar reads true only through its registered default, since no user value has been
    // written.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("showSidebar")));
    EXPECT_FALSE(defaults.hasUserValue(QStringLiteral("showSidebar")));
}

TEST_F(AppDelegateLaunch, BatchQueueWidthFollowsTheStoredCount)
{
    // Each pair is a stored value and the width it should give. Only integers from 1 to 20 are
    // kept as they are, so 20 gives 20 but 21 and 0 give 5. A missing value, a negative integer,
    // the double 7.0 and the string "7" all fall back to 5.
    const std::pair<QVariant, int> cases[] = {
        {QVariant(), 5},
        {qint64(1), 1},
        {qint64(20), 20},
        {qint64(0), 5},
        {qint64(21), 5},
        {qint64(-3), 5},
        {7.0, 5},
        {QStringLiteral("7"), 5},
    };
    for (const auto &[stored, width] : cases) {
        // The stored value's text labels a failing case.
        SCOPED_TRACE(stored.toString().toStdString());
        defaults.setObject(QStringLiteral("maxConcurrentOperationCount"), stored);
        EXPECT_EQ(AppDelegate::batchQueueWidth(defaults), width);
    }
    // The delegate reads the width only when it is built, so it is rebuilt after 3 is stored.
    defaults.setObject(QStringLiteral("maxConcurrentOperationCount"), qint64(3));
    makeDelegate();
    EXPECT_EQ(delegate->batch().queue().maxConcurrentOperationCount(), 3);
}

// Files handed over before the launch has finished wait for it; during a batch they are ignored.
TEST_F(AppDelegateLaunch, HandedOverFilesReachTheIntakeAfterLaunch)
{
    QList<QStringList> taken;
    // Each intake call is recorded as one list, so both the order and the grouping of the
    // hand-overs can be compared.
    delegate->setFileIntake([&](const QStringList &paths) { taken << paths; });
    delegate->openFiles({QStringLiteral("/a.jpg")});
    // The expected result below has only two lists, so an empty hand-over must leave nothing
    // waiting.
    delegate->openFiles({});
    delegate->openFiles({QStringLiteral("/b.jpg"), QStringLiteral("/trip")});
    EXPECT_TRUE(taken.isEmpty());

    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(delegate->mainEditorController()->isVisible());
    // The two waiting hand-overs arrive as separate calls in their first order, and the folder
    // path /trip is passed on as it is.
    EXPECT_EQ(taken, (QList<QStringList> {{"/a.jpg"}, {"/b.jpg", "/trip"}}));

    // While the batch reports processing, /c.jpg is dropped rather than kept, so only /d.jpg adds
    // a third call.
    delegate->batch().setProcessingForTesting(true);
    delegate->openFiles({QStringLiteral("/c.jpg")});
    delegate->batch().setProcessingForTesting(false);
    delegate->openFiles({QStringLiteral("/d.jpg")});
    EXPECT_EQ(taken.size(), 3);
    EXPECT_EQ(taken.last(), QStringList {QStringLiteral("/d.jpg")});

    // With the window hidden, a reopen shows it again and is reported as handled.
    delegate->mainEditorController()->hide();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    EXPECT_TRUE(delegate->mainEditorController()->isVisible());
}

TEST_F(AppDelegateLaunch, PathsWaitForAnIntakeThatArrivesLater)
{
    // An empty intake function counts as no intake, so paths arriving after the launch are held in
    // pathsAwaitingIntake.
    delegate->setFileIntake({});
    delegate->applicationDidFinishLaunching();
    // Dragged items and opened files join one waiting list in the order they arrive.
    delegate->processDraggedOrOpenedItems({QStringLiteral("/a.jpg")});
    delegate->openFiles({QStringLiteral("/b.jpg")});
    EXPECT_EQ(delegate->pathsAwaitingIntake(), (QStringList {"/a.jpg", "/b.jpg"}));
    EXPECT_TRUE(delegate->pathsToProcess().isEmpty()); // only the intake decides what is added

    QList<QStringList> taken;
    // Setting a real intake hands over the whole waiting list in a single call and empties it.
    delegate->setFileIntake([&](const QStringList &paths) { taken << paths; });
    EXPECT_EQ(taken, (QList<QStringList> {{"/a.jpg", "/b.jpg"}}));
    EXPECT_TRUE(delegate->pathsAwaitingIntake().isEmpty());
}

TEST_F(AppDelegateLaunch, SettingsChangesMarkThePresetEditedOnceObserved)
{
    // The default center is shared by every delegate, so each round rebuilds the delegate and
    // checks its own subscription.
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    for (KVNotification name :
        {KVNotification::watermarkSettingsDidChange, KVNotification::bulkSettingsDidChange}) {
        SCOPED_TRACE(rawValue(name).toStdString());
        makeDelegate();
        center.post(rawValue(name));
        EXPECT_FALSE(delegate->hasUnsavedPresetChanges()); // not observed before the launch finished
        delegate->applicationDidFinishLaunching();
        // After the launch the change marks the preset edited.
        center.post(rawValue(name), &center);
        EXPECT_TRUE(delegate->hasUnsavedPresetChanges());
        // The flag is cleared by hand, so the post after termination can show that observation has
        // stopped.
        delegate->presetStore().setHasUnsavedPresetChanges(false);
        delegate->applicationWillTerminate();
        center.post(rawValue(name));
        EXPECT_FALSE(delegate->hasUnsavedPresetChanges());
    }
}

TEST_F(AppDelegateLaunch, LaunchLoadsThePresetsWithTheDefaultOne)
{
    // Presets stay empty until the launch loads them, and loading leaves a store file on disk that
    // holds the "default" preset.
    makeDelegate();
    EXPECT_TRUE(delegate->presetStore().presetsDictionary().isEmpty());
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(delegate->presetStore().presetsDictionary().contains(QStringLiteral("default")));
    const std::optional<QString> store = delegate->presetStore().storeFilePath();
    ASSERT_TRUE(store);
    EXPECT_TRUE(QFile::exists(*store));
    delegate->applicationWillTerminate();
}

TEST_F(AppDelegateLaunch, StoringTheFontMenuIsAnnounced)
{
    // The sender of each fontListDidFinishBuilding post is recorded.
    QList<const void *> senders;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(&owner,
        rawValue(KVNotification::fontListDidFinishBuilding), nullptr,
        [&](const platform::Notification &n) { senders << n.object; });
    // Storing a null menu announces nothing, while storing a real menu announces once with the
    // delegate as sender.
    delegate->setFontListMenu(nullptr);
    EXPECT_TRUE(senders.isEmpty());
    QMenu fonts;
    delegate->setFontListMenu(&fonts);
    EXPECT_EQ(delegate->fontListMenu(), &fonts);
    EXPECT_EQ(senders, QList<const void *> {delegate.get()});
}

TEST_F(AppDelegateLaunch, UsageStatisticsFollowTheStoredWish)
{
    // UsageStatistics is one shared object, so its state here comes from the latest
    // applicationWillFinishLaunching call.
    platform::UsageStatistics &statistics = platform::UsageStatistics::shared();
    delegate->applicationWillFinishLaunching();
    EXPECT_TRUE(statistics.isEnabled()); // registered as on
    EXPECT_EQ(statistics.applicationId(), QStringLiteral("30"));
    EXPECT_EQ(statistics.applicationKey().size(), 29);

    // A stored false overrides the registered true at the next will-finish call.
    defaults.setBool(QStringLiteral("SendStatistics"), false);
    delegate->applicationWillFinishLaunching();
    EXPECT_FALSE(statistics.isEnabled());

    // The runner is created before the launch, so any consent question would be recorded instead
    // of shown.
    ScriptedAlertRunner runner;
    delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(runner.requests.isEmpty()); // a stored value is never asked for again
}

// The consent question is asked only when no value exists at all, registered ones included.
TEST(StatisticsConsent, AskedOnlyWithoutAnyValue)
{
    // Each pair is a scripted response and the wish it should store: 1000 is taken as yes and 1001
    // as no.
    const std::pair<int, bool> answers[] = {{1000, true}, {1001, false}};
    for (const auto &[response, wish] : answers) {
        // These defaults start with nothing registered or stored, so the question must be asked.
        platform::UserDefaults bare {QString()};
        ScriptedAlertRunner runner({{response, 0}});
        // The function returns true only when it asked, and the answer is both stored and applied
        // to the shared statistics at once.
        EXPECT_TRUE(askForStatisticsConsentIfNeeded(bare));
        ASSERT_EQ(runner.requests.size(), 1);
        EXPECT_EQ(runner.requests[0].buttons.size(), 2);
        // Return does not pick the first button.
        EXPECT_FALSE(runner.requests[0].firstButtonTakesReturn);
        EXPECT_EQ(bare.boolForKey(QStringLiteral("SendStatistics")), wish);
        EXPECT_EQ(platform::UsageStatistics::shared().isEnabled(), wish);
        // Asking again finds the stored value, returns false and shows no second alert.
        EXPECT_FALSE(askForStatisticsConsentIfNeeded(bare));
        EXPECT_EQ(runner.requests.size(), 1);
    }
    // A registered value alone, with no user value, is enough to skip the question.
    platform::UserDefaults registered {QString()};
    registered.registerDefaults({{QStringLiteral("SendStatistics"), true}});
    ScriptedAlertRunner runner;
    EXPECT_FALSE(askForStatisticsConsentIfNeeded(registered));
}

TEST_F(AppDelegateLaunch, MainMenuIsLocalisedAndWired)
{
    delegate->applicationDidFinishLaunching();
    const QList<QAction *> menus = delegate->mainEditorController()->menuBar()->actions();
    // There are five top-level menus, and the first is titled with the application's name.
    ASSERT_EQ(menus.size(), 5);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("Korvane"));
    QAction *quit = delegate->mainMenu()->action(KVMenuCommand::quit);
    EXPECT_EQ(quit->text(), QStringLiteral("Quit Korvane"));
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // Check for Updates reaches the updater, which says there is no update source to read.
    ScriptedAlertRunner runner;
    delegate->mainMenu()->action(KVMenuCommand::checkForUpdates)->trigger();
    // The updater's alert arrives later, so the test waits for the runner to record it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return runner.requests.size() == 1; }));
    EXPECT_EQ(runner.requests[0].title, QStringLiteral("Updates cannot be checked"));

    delegate->mainMenu()->action(KVMenuCommand::sendFeedback)->trigger();
    // Send Feedback opens the reporter's form, which is hidden again so it does not stay open.
    ASSERT_NE(reporter->form(), nullptr);
    EXPECT_TRUE(reporter->form()->isVisible());
    reporter->form()->hide();
}

TEST_F(AppDelegateLaunch, CrashOfThePreviousRunIsReportedAtTheEndOfTheLaunch)
{
    // A running marker left from an earlier run; the delegate is rebuilt so its reporter sees the
    // marker.
    dir.write(QStringLiteral("Korvane.running"), "2024-05-01T10:00:00.000Z");
    makeDelegate();
    // The session starts before the launch callbacks, and the report form is expected once the
    // launch has finished.
    reporter->startSession();
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    ASSERT_NE(reporter->form(), nullptr);
    EXPECT_TRUE(reporter->form()->isVisible());
    reporter->form()->hide();

    // Termination removes the running marker and stores the window's frame under its autosave
    // name.
    delegate->applicationWillTerminate();
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Korvane.running"))));
    EXPECT_TRUE(defaults.hasUserValue(KVMainEditorWindowController::frameAutosaveName()));
}
