/*
 * Tests the main menu built on a window's menu bar against a fake command host. The host returns
 * menu state from a field the test can change between steps, and records each performed command as
 * an integer so the test can compare the whole list. The fixture finds top-level menus by exact
 * bar text and items by command, and titles() flattens a menu's visible items, writing separators
 * as "-". Emitting aboutToShow by hand drives the same validation a menu runs before it opens.
 */
#include "app/KVMainMenu.h"

#include "app/LocalizerMenus.h"
#include "platform/FontRegistry.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the application: it answers state queries and records commands instead of acting
// on them.
class FakeHost : public KVMenuCommandHost
{
public:
    KVMenuState menuState() override { return state; }
    void performMenuCommand(KVMenuCommand command) override { performed << int(command); }

    // Read on every menuState call, so a change here takes effect at the next validation without
    // rebuilding the menu.
    KVMenuState state;
    // Holds commands in the order they were performed, stored as ints so a whole list compares
    // with EXPECT_EQ.
    QList<int> performed;
};

class MainMenu : public testing::Test
{
protected:
    QAction *item(KVMenuCommand command) { return menu.action(command); }
    // Compares each bar entry's text exactly and returns null when none matches, so callers assert
    // before use.
    QMenu *menuTitled(const QString &title)
    {
        for (QAction *entry : window.menuBar()->actions()) {
            if (entry->text() == title)
                return entry->menu();
        }
        return nullptr;
    }

    QMainWindow window;
    FakeHost host;
    // Declared after window and host because members are built in declaration order, and the menu
    // needs both at construction.
    KVMainMenu menu {window.menuBar(), host, platform::FontRegistry::shared()};
};

// Skips hidden items, which is how the hidden release notes and the separator above them stay out
// of the Help list.
QStringList titles(QMenu *menu)
{
    QStringList out;
    for (QAction *item : menu->actions()) {
        if (item->isVisible())
            out << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return out;
}

} // namespace

TEST_F(MainMenu, LocalisedMenusInOrderWithCtrlForCommand)
{
    const QString name = QStringLiteral("MainMenu");
    // Localises each top-level entry with the same table name and key prefix, which gives the
    // expected bar titles below.
    for (QAction *entry : window.menuBar()->actions())
        LocalizerMenus::localizeMenuItem(entry, name, name);
    QStringList bar;
    for (QAction *entry : window.menuBar()->actions())
        bar << entry->text();
    EXPECT_EQ(bar, QStringList({"Korvane", "File", "Format", "View", "Help"}));
    // An editor and a shown sidebar make the View item read Hide Sidebar once validated.
    host.state.hasEditor = true;
    host.state.sidebarShown = true;
    // Runs each menu's pre-open validation without showing any menu, so titles reflect the host
    // state set above.
    for (QAction *entry : window.menuBar()->actions())
        Q_EMIT entry->menu()->aboutToShow();
    EXPECT_EQ(titles(menuTitled("Korvane")),
        QStringList({"About Korvane", "-", "Check for Updates…", "-", "Send Usage Statistics",
            "Reset Dialog Warnings", "-", "Quit Korvane"}));
    EXPECT_EQ(titles(menuTitled("File")),
        QStringList({"Add Photos…", "-", "Save Preset", "Save Preset As…", "Rename Preset…", "Delete Preset…",
            "-", "Start", "-", "Show in File Manager", "Remove from List", "Remove All from List…"}));
    EXPECT_EQ(titles(menuTitled("Format")),
        QStringList({"Show Fonts", "-", "Bold", "Italic", "Underline", "-", "Bigger", "Smaller", "-",
            "Show Colours"}));
    EXPECT_EQ(titles(menuTitled("View")), QStringList({"Hide Sidebar"}));
    // The release notes and the separator above them stay hidden.
    EXPECT_EQ(titles(menuTitled("Help")),
        QStringList({"Korvane Help", "Korvane Home Page", "-", "Welcome to Korvane", "Watermark Quick Tour",
            "-", "Send Feedback…"}));

    struct Shortcut
    {
        KVMenuCommand command;
        const char *keys;
    };
    // Every expected shortcut uses Ctrl; the loop streams the key text so a failure names the
    // shortcut that differs.
    const Shortcut shortcuts[] = {
        {KVMenuCommand::quit, "Ctrl+Q"},
        {KVMenuCommand::import, "Ctrl+O"},
        {KVMenuCommand::saveCurrentPreset, "Ctrl+S"},
        {KVMenuCommand::saveCurrentPresetAs, "Ctrl+Shift+S"},
        {KVMenuCommand::start, "Ctrl+Return"},
        {KVMenuCommand::bold, "Ctrl+B"},
        {KVMenuCommand::italic, "Ctrl+I"},
        {KVMenuCommand::underline, "Ctrl+U"},
        {KVMenuCommand::bigger, "Ctrl++"},
        {KVMenuCommand::smaller, "Ctrl+-"},
        {KVMenuCommand::showFonts, "Ctrl+T"},
        {KVMenuCommand::toggleSidebar, "Ctrl+Alt+S"},
    };
    for (const Shortcut &s : shortcuts)
        EXPECT_EQ(item(s.command)->shortcut(), QKeySequence(QString::fromLatin1(s.keys))) << s.keys;
}

TEST_F(MainMenu, OpeningAMenuValidatesItsItemsAndClosingItKeepsShortcutsLive)
{
    QMenu *file = menuTitled(QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    // While a batch runs, the open File menu disables import and preset deletion but keeps Start
    // enabled, retitled Cancel.
    host.state.isProcessing = true;
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(item(KVMenuCommand::import)->isEnabled());
    EXPECT_TRUE(item(KVMenuCommand::start)->isEnabled());
    EXPECT_EQ(item(KVMenuCommand::start)->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(item(KVMenuCommand::deleteCurrentPreset)->isEnabled());
    // After the menu hides, import reads enabled again so its shortcut can fire; the state check
    // then moves to the moment the shortcut arrives.
    Q_EMIT file->aboutToHide();
    EXPECT_TRUE(item(KVMenuCommand::import)->isEnabled());

    // A shortcut that arrives while the command is not allowed does nothing; once allowed, it runs.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The host still reports a batch in progress, so the shortcut is refused and nothing is
    // recorded.
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(host.performed.isEmpty());
    // With the batch over and the editor screen shown, the same key runs import exactly once.
    host.state.isProcessing = false;
    host.state.editorScreenShown = true;
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(host.performed, QList<int> {int(KVMenuCommand::import)});
    // perform returns false for the release notes, which validation disables and hides, and true
    // for resetting warnings.
    EXPECT_FALSE(menu.perform(KVMenuCommand::releaseNotes));
    EXPECT_TRUE(menu.perform(KVMenuCommand::resetAllDialogWarnings));
}
