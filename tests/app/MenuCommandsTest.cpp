/*
 * Tests the main menu's commands against a live AppDelegate whose editor window is shown. The
 * fixture clears the "don't ask again" keys in the standard user defaults, then builds the
 * feedback reporter and the delegate over temporary files. lookAt emits a menu's aboutToShow, so
 * its items refresh their enabled, checked and title state without a popup. settle pumps the
 * background thumbnail layout and the event queue, and addPhotos writes photos, lists them and
 * selects the first. The tests cover resetting silenced questions, photo and text commands, the
 * sidebar toggle, the menu colours and the help pages.
 */
#include "RecordingModalRunner.h"
#include "ScriptedAlertRunner.h"
#include "app/AppDelegate.h"
#include "app/AppDelegateMenuHost.h"
#include "app/FeedbackReporter.h"
#include "app/KVMainEditorViewController.h"
#include "app/KVMainEditorWindowController.h"
#include "app/KVMainMenu.h"
#include "app/KVPageLinks.h"
#include "gallery/BCCollectionViewLayoutManager.h"
#include "model/Localizer.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The four silenced-question keys, cleared before and after each test so a question silenced
// elsewhere never skips an expected alert.
const QStringList dontAskKeys = {"dontAskAgainClearGallery", "dontAskAgainDiscardPresetChanges",
    "dontAskAgainDiscardPresetChangesBeforeQuitting", "dontAskAgainReplacePreset"};

/// The delegate over the standard user defaults, which the editor's questions read too, with
/// its window shown.
class MenuCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the delegate is built, since the delegate reads these same defaults.
        for (const QString &key : dontAskKeys)
            defaults().removeObject(key);
        // The reporter's marker and log files live in the temporary folder; the reporter is
        // declared before the delegate, so it is destroyed after it.
        reporter = std::make_unique<FeedbackReporter>(defaults(), dir.file(QStringLiteral("Korvane.running")),
            dir.file(QStringLiteral("Korvane.log")), dir.path());
        delegate = std::make_unique<AppDelegate>(defaults(), *reporter);
        delegate->mainEditorController()->show();
        // Key clicks only reach the menu shortcuts once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->mainEditorController()));
    }
    void TearDown() override
    {
        // Tests install revealer lambdas that capture their locals by reference; clearing the hook
        // keeps them from outliving the test.
        platform::Workspace::setRevealerForTesting(nullptr);
        delegate.reset();
        // The sidebar tests toggle this key, so it is removed to leave the next test at the
        // default.
        defaults().removeObject(QStringLiteral("showSidebar"));
        for (const QString &key : dontAskKeys)
            defaults().removeObject(key);
    }
    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }

    KVMainEditorViewController &editor() { return *delegate->mainEditorVC(); }
    QAction *item(KVMenuCommand command) { return delegate->mainMenu()->action(command); }
    /// Opens the item's menu, as the user looking at it would; the items show the open menu's state.
    void lookAt(KVMenuCommand command)
    {
        // Each item's parent is its QMenu; a null here means the command sits outside any menu.
        auto *menu = qobject_cast<QMenu *>(item(command)->parent());
        ASSERT_NE(menu, nullptr);
        // Emitting aboutToShow directly runs the menu's state update without opening a popup.
        Q_EMIT menu->aboutToShow();
    }
    /// Closes the item's menu again; its items are live for their shortcuts.
    void lookAway(KVMenuCommand command)
    {
        // Casts without a check, so call it only for a command whose menu lookAt has already
        // found.
        Q_EMIT qobject_cast<QMenu *>(item(command)->parent())->aboutToHide();
    }
    void settle()
    {
        // There are twenty fixed rounds with no exit test. Each round waits for the background
        // layout, then delivers the events its results posted.
        for (int round = 0; round < 20; ++round) {
            editor().thumbnailCollectionView()->layoutManager()->waitUntilIdle();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    void addPhotos(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = dir.file(QStringLiteral("photo-%1.jpg").arg(i));
            // Each photo is a 60 by 40 uniform JPEG, named by its index.
            fixtures::write(fixtures::uniform(60, 40, {120, 90, 200}), path);
            // Appends one path at a time to the delegate's list, so addPhotos(2) after
            // addPhotos(2) would list four.
            delegate->setPathsToProcess(delegate->pathsToProcess() + QStringList {path});
        }
        // Selects index 0 so the photo commands have a selection.
        editor().reloadGalleryWithIndexOfItemToSelect(0);
        settle();
    }

    /// The welcome window of a first launch is recorded, never run.
    RecordingModalRunner modalWindows;
    testsupport::TempDir dir;
    std::unique_ptr<FeedbackReporter> reporter;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(MenuCommands, ResetDialogWarningsBringsBackASilencedQuestion)
{
    // The one scripted answer confirms the first Remove All and silences its question, as the
    // second Remove All shows.
    ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 1}});
    addPhotos(2);
    item(KVMenuCommand::deleteAll)->trigger();
    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_TRUE(delegate->pathsToProcess().isEmpty());

    // Silenced: the next Remove All asks nothing.
    addPhotos(2);
    item(KVMenuCommand::deleteAll)->trigger();
    // The count stays at 1: the silenced question was not asked, yet the list was still emptied.
    EXPECT_EQ(alerts.requests.size(), 1);
    EXPECT_TRUE(delegate->pathsToProcess().isEmpty());

    // All four keys are set, so the reset is checked on each, not only on the one Remove All used.
    for (const QString &key : dontAskKeys)
        defaults().setBool(key, true);
    item(KVMenuCommand::resetAllDialogWarnings)->trigger();
    for (const QString &key : dontAskKeys)
        EXPECT_FALSE(defaults().boolForKey(key)) << key.toStdString();

    addPhotos(2);
    item(KVMenuCommand::deleteAll)->trigger();
    // The question is back: a second request, answered by the runner's script.
    EXPECT_EQ(alerts.requests.size(), 2);
    EXPECT_TRUE(delegate->pathsToProcess().isEmpty());
}

TEST_F(MenuCommands, PhotoCommandsFollowTheListAndTheScreen)
{
    // With no photos, only Import is on among these four.
    lookAt(KVMenuCommand::deleteAll);
    EXPECT_TRUE(item(KVMenuCommand::import)->isEnabled());
    EXPECT_FALSE(item(KVMenuCommand::deleteAll)->isEnabled());
    EXPECT_FALSE(item(KVMenuCommand::showInFinder)->isEnabled());
    EXPECT_FALSE(item(KVMenuCommand::start)->isEnabled());

    addPhotos(3);
    lookAt(KVMenuCommand::deleteAll);
    EXPECT_TRUE(item(KVMenuCommand::deleteSelected)->isEnabled());
    EXPECT_TRUE(item(KVMenuCommand::showInFinder)->isEnabled());

    // Show in File Manager reveals the selected photo; one whose file is gone may be removed.
    QStringList revealed;
    // Captured by reference, so flipping it below changes what the revealer reports.
    bool fileManagerAnswers = false;
    platform::Workspace::setRevealerForTesting([&](const QString &path) {
        revealed << path;
        return fileManagerAnswers;
    });
    // Selects the second photo, so the checks tell it apart from the first one selected by
    // addPhotos.
    editor().reloadGalleryWithIndexOfItemToSelect(1);
    settle();
    {
        // Nothing on the desktop answers: the user is told, with the photo's place.
        ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 0}});
        item(KVMenuCommand::showInFinder)->trigger();
        ASSERT_EQ(alerts.requests.size(), 1);
        EXPECT_EQ(alerts.requests[0].title, QStringLiteral("No file manager could show it"));
        // The alert's info ends with the selected photo's path.
        EXPECT_TRUE(alerts.requests[0].info.endsWith(delegate->pathsToProcess().at(1)));
    }
    revealed.clear();
    fileManagerAnswers = true;
    item(KVMenuCommand::showInFinder)->trigger();
    EXPECT_EQ(revealed, QStringList {delegate->pathsToProcess().at(1)});

    // With its file gone, the command alerts instead of revealing. The scripted first button keeps
    // the photo, so two stay listed and the revealer is not called again.
    QFile::remove(delegate->pathsToProcess().at(1));
    ScriptedAlertRunner alerts({{KVModalResponse::firstButton, 0}});
    item(KVMenuCommand::showInFinder)->trigger();
    ASSERT_EQ(alerts.requests.size(), 1);
    EXPECT_EQ(alerts.requests[0].title, QStringLiteral("The file no longer exists"));
    EXPECT_EQ(delegate->pathsToProcess().size(), 2);
    EXPECT_EQ(revealed.size(), 1);

    // Away from the editor screen the photo commands are off, shortcuts included.
    delegate->mainEditorController()->showViewWithTag(KVViewTag::success);
    lookAt(KVMenuCommand::deleteAll);
    EXPECT_FALSE(item(KVMenuCommand::deleteAll)->isEnabled());
    EXPECT_FALSE(item(KVMenuCommand::import)->isEnabled());
    // The key press does nothing here; the list size after it proves the shortcut was refused.
    QTest::keyClick(
        delegate->mainEditorController(), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(delegate->pathsToProcess().size(), 2);
}

TEST_F(MenuCommands, TextCommandsEditTheSelectedWatermarkThroughTheirShortcuts)
{
    auto text = std::make_shared<KVWatermark>();
    text->setFontName(QStringLiteral("LiberationSans"));
    text->setFontSize(2);
    auto image = std::make_shared<KVWatermark>();
    image->setType(KVWatermarkType::image);
    delegate->settings().watermarks = {text, image};
    // A row of -1 selects nothing, so the Ctrl+B that follows leaves the font alone.
    qint64 selectedRow = -1;
    delegate->menuHost().setSelectedOptionsRowProvider([&] { return selectedRow; });
    QWidget *window = delegate->mainEditorController();

    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(text->fontName(), QStringLiteral("LiberationSans"));

    selectedRow = 0;
    // Bold then Italic compose the name suffix: "LiberationSans" becomes
    // "LiberationSans-BoldItalic".
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(text->fontName(), QStringLiteral("LiberationSans-BoldItalic"));
    EXPECT_TRUE(text->isUnderline());
    lookAt(KVMenuCommand::bold);
    EXPECT_TRUE(item(KVMenuCommand::bold)->isChecked());
    EXPECT_TRUE(item(KVMenuCommand::italic)->isChecked());
    EXPECT_TRUE(item(KVMenuCommand::smaller)->isEnabled());

    // The first Smaller takes the size from 2 to 1.
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier); // below 2: refused
    EXPECT_EQ(text->fontSize(), 1);
    QTest::keyClick(window, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(text->fontSize(), 2);

    // Row 1 is the image watermark: Underline leaves it alone and Bold is off and unchecked.
    selectedRow = 1;
    QTest::keyClick(window, Qt::Key_U, Qt::ControlModifier);
    EXPECT_FALSE(image->isUnderline());
    lookAt(KVMenuCommand::bold);
    EXPECT_FALSE(item(KVMenuCommand::bold)->isEnabled());
    EXPECT_FALSE(item(KVMenuCommand::bold)->isChecked());

    // A text edited in place on the canvas takes the commands, whichever row is selected.
    auto edited = std::make_shared<KVWatermark>();
    edited->setFontName(QStringLiteral("LiberationSerif"));
    delegate->settings().watermarks << edited;
    // The edited-text provider wins over the selected row 1, so only the edited text turns bold.
    delegate->menuHost().setEditedWatermarkProvider([&] { return edited; });
    lookAway(KVMenuCommand::bold);
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(edited->fontName(), QStringLiteral("LiberationSerif-Bold"));
    EXPECT_EQ(text->fontName(), QStringLiteral("LiberationSans-BoldItalic"));
}

TEST_F(MenuCommands, ToggleSidebarSwitchesTheEditorsSidebarAndItsTitle)
{
    // Titles come from the localizer, so the checks hold in any language.
    const QString hide = Localizer::localizedStringForKey(
        QStringLiteral("MainMenu_View_Hide Sidebar"), QStringLiteral("MainMenu"));
    const QString show = Localizer::localizedStringForKey(
        QStringLiteral("MainMenu_View_Show Sidebar"), QStringLiteral("MainMenu"));
    // Starts from a shown sidebar whatever the stored default was.
    if (!editor().isSidebarShown())
        editor().toggleSidebar();
    lookAt(KVMenuCommand::toggleSidebar);
    EXPECT_TRUE(item(KVMenuCommand::toggleSidebar)->isEnabled());
    EXPECT_EQ(item(KVMenuCommand::toggleSidebar)->text(), hide);

    item(KVMenuCommand::toggleSidebar)->trigger();
    EXPECT_FALSE(editor().isSidebarShown());
    lookAt(KVMenuCommand::toggleSidebar);
    EXPECT_EQ(item(KVMenuCommand::toggleSidebar)->text(), show);
    // Ctrl+Alt+S is the toggle's shortcut and shows the sidebar again.
    QTest::keyClick(delegate->mainEditorController(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(editor().isSidebarShown());

    // Away from the editor screen it is off, and a command without a performer stays off too.
    delegate->mainEditorController()->showViewWithTag(KVViewTag::success);
    lookAt(KVMenuCommand::toggleSidebar);
    EXPECT_FALSE(item(KVMenuCommand::toggleSidebar)->isEnabled());
    // Removing the performer leaves Welcome disabled even on the editor screen.
    delegate->menuHost().setCommandPerformer(KVMenuCommand::welcome, {});
    lookAt(KVMenuCommand::welcome);
    EXPECT_FALSE(item(KVMenuCommand::welcome)->isEnabled());
}

TEST_F(MenuCommands, EveryMenuOpensInTheGreysOfTheDarkWindow)
{
    // The launch applies the window's dark palette; the first-launch welcome window goes to the
    // fixture's recording runner.
    delegate->applicationDidFinishLaunching();
    QMenuBar *bar = delegate->mainEditorController()->menuBar();
    const QColor barGrey = bar->palette().color(QPalette::Window);
    // Lightness runs from 0 to 255: the bar must be under 64 and its text over 192.
    EXPECT_LT(barGrey.lightness(), 64);
    EXPECT_GT(bar->palette().color(QPalette::WindowText).lightness(), 192);

    // Screenshots are saved only when this variable names a folder.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    for (QAction *entry : bar->actions()) {
        QMenu *menu = entry->menu();
        // Activating each bar entry opens its menu in turn; the wait fails the test if it never
        // shows.
        bar->setActiveAction(entry);
        ASSERT_TRUE(testsupport::waitUntil([&] { return menu->isVisible(); })) << entry->text().toStdString();
        EXPECT_EQ(menu->palette().color(QPalette::Window), barGrey) << entry->text().toStdString();
        EXPECT_GT(menu->palette().color(QPalette::Text).lightness(), 192);
        if (!folder.isEmpty()) {
            QTest::qWait(150);
            QScreen *screen = delegate->mainEditorController()->screen();
            screen->grabWindow(0).save(folder + QStringLiteral("/menu-%1.png").arg(entry->text()));
        }
        // Each menu is hidden before the next one is activated.
        menu->hide();
    }
}

TEST_F(MenuCommands, HelpAndHomePageOpenTheirPagesOnlyWhenAsked)
{
    QList<QUrl> opened;
    platform::Workspace::setURLOpenerForTesting([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // Opening the Help menu alone must open no page.
    lookAt(KVMenuCommand::showHelp);
    EXPECT_TRUE(opened.isEmpty());
    item(KVMenuCommand::showHelp)->trigger();
    item(KVMenuCommand::openHomePage)->trigger();
    // The opener is cleared before comparing, since its lambda captures the local list by
    // reference.
    platform::Workspace::setURLOpenerForTesting({});
    EXPECT_EQ(opened, (QList<QUrl> {KVPageLinks::help(), KVPageLinks::home()}));
}
