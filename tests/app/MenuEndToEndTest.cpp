#include "BatchFixture.h"

#include "app/AppDelegateMenuHost.h"
#include "app/KVMainEditorViewController.h"
#include "app/KVMainMenu.h"
#include "controls/KVComboBox.h"
#include "model/Localizer.h"
#include "panels/KVOptionsTableRowView.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkTextTableCellView.h"
#include "platform/PropertyList.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace {

/// The real window with its menu bar, driven by clicks and keys, over batches of fake operations.
class MenuEndToEnd : public BatchFixture
{
protected:
    QAction *item(KVMenuCommand command) { return delegate->mainMenu()->action(command); }

    /// Clicks the menu bar's entry whose menu holds `command` and waits until that menu shows.
    QMenu *openMenuOf(KVMenuCommand command)
    {
        auto *menu = qobject_cast<QMenu *>(item(command)->parent());
        QMenuBar *bar = window().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        EXPECT_TRUE(testsupport::waitUntil([&] { return menu->isVisible(); }));
        return menu;
    }
    /// Clicks the command's item in its open menu.
    void click(QMenu *menu, KVMenuCommand command)
    {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item(command)).center());
        QApplication::processEvents();
    }
    /// Closes the menu with Escape, and the menu bar's highlight with another, as the user would.
    void closeMenu(QMenu *menu)
    {
        QTest::keyClick(menu, Qt::Key_Escape);
        if (window().menuBar()->activeAction())
            QTest::keyClick(window().menuBar(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    QVariantMap storedPreset(const QString &key)
    {
        return platform::PropertyList::readFile(delegate->presetStore().storeFilePath().value())
            .value_or(QVariant())
            .toMap()
            .value(key)
            .toMap();
    }
    /// Presses `keys` on the window, active again; a window that opens modally on the way is closed
    /// and counted.
    void press(QKeyCombination keys)
    {
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++modalWindowsOpened;
                modal->close();
            }
        });
        guard.start(20);
        QTest::keyClick(window().windowHandle(), keys.key(), keys.keyboardModifiers());
        QApplication::processEvents();
    }

    int modalWindowsOpened = 0;
};

/// Clicks the list of the font panel that offers `entry` (a family or a size) on that entry.
void pickInFontPanel(QFontDialog *panel, const QString &entry)
{
    for (QListView *list : panel->findChildren<QListView *>()) {
        const QModelIndexList found =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, entry, 1, Qt::MatchFixedString);
        if (found.isEmpty())
            continue;
        list->scrollTo(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
        return;
    }
    ADD_FAILURE() << "the font panel offers no " << entry.toStdString();
}

} // namespace

// Start from the File menu, the menus while the batch runs (presets and settings edits locked,
// Start titled Cancel, their shortcuts refused), then Cancel from the same item.
TEST_F(MenuEndToEnd, TheFileMenuRunsAndStopsABatchAndLocksThePresetsMeanwhile)
{
    QFile::remove(delegate->presetStore().storeFilePath().value());
    delegate->presetStore().loadPresets();
    delegate->settings().metadataSettings.setIsMetadataEnabled(true);
    delegate->presetStore().savePresetWithTitle(QStringLiteral("Web"));
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setFontName(QStringLiteral("LiberationSans"));
    delegate->settings().watermarks = {watermark};
    delegate->presetChanged();
    listPhotos({"a.jpg", "b.jpg"});
    const QString output = makeFolder(QStringLiteral("out"));
    chosenFolder = output;
    world->setGateOpen(false);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    window().activateWindow();
    using C = KVMenuCommand;
    const C presetCommands[] = {C::saveCurrentPreset, C::saveCurrentPresetAs, C::renameCurrentPreset,
        C::deleteCurrentPreset, C::import};
    QMenu *file = openMenuOf(C::start);
    for (C command : presetCommands)
        EXPECT_TRUE(item(command)->isEnabled()) << int(command);
    EXPECT_EQ(item(C::start)->text(),
        Localizer::localizedStringForKey(QStringLiteral("MainMenu_File_Start"), QStringLiteral("MainMenu")));
    click(file, C::start);
    ASSERT_TRUE(delegate->isProcessing());
    EXPECT_EQ(window().currentViewTag(), KVViewTag::processing);

    file = openMenuOf(C::start);
    for (C command : presetCommands)
        EXPECT_FALSE(item(command)->isEnabled()) << int(command);
    EXPECT_TRUE(item(C::start)->isEnabled());
    EXPECT_EQ(item(C::start)->text(),
        Localizer::localizedStringForKey(QStringLiteral("MainMenu_File_Cancel"), QStringLiteral("MainMenu")));
    closeMenu(file);
    QMenu *format = openMenuOf(C::bold);
    for (C command : {C::bold, C::italic, C::underline, C::bigger, C::smaller})
        EXPECT_FALSE(item(command)->isEnabled()) << int(command);
    closeMenu(format);

    // The shortcuts of the locked commands reach their items, which refuse them.
    const QVariantMap web = storedPreset(QStringLiteral("Web"));
    int triggered = 0;
    for (C command : {C::saveCurrentPreset, C::saveCurrentPresetAs, C::bold})
        QObject::connect(item(command), &QAction::triggered, [&] { ++triggered; });
    press(Qt::CTRL | Qt::Key_S);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    press(Qt::CTRL | Qt::Key_B);
    EXPECT_EQ(triggered, 3);
    EXPECT_EQ(modalWindowsOpened, 0);
    EXPECT_EQ(storedPreset(QStringLiteral("Web")), web);
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSans"));
    EXPECT_TRUE(delegate->hasUnsavedPresetChanges());

    // Cancel stops the batch and removes what it wrote; the presets can be saved again.
    world->allow(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->batch().numberOfFilesProcessed() == 1; }));
    file = openMenuOf(C::start);
    click(file, C::start);
    EXPECT_FALSE(delegate->isProcessing());
    EXPECT_EQ(window().currentViewTag(), KVViewTag::editor);
    EXPECT_TRUE(itemsBelow(output).isEmpty());
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_FALSE(delegate->hasUnsavedPresetChanges());
    EXPECT_EQ(storedPreset(QStringLiteral("Web")).value("watermarks").toList().size(), 1);
}

// The Format and View menus act on the real editor: the watermark of the row selected in its
// options table, and its sidebar.
TEST_F(MenuEndToEnd, TheFormatAndViewMenusActOnTheEditorsSelectionAndSidebar)
{
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setFontName(QStringLiteral("LiberationSans"));
    delegate->settings().watermarks = {watermark};
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    KVMainEditorViewController *editor = delegate->mainEditorVC();
    editor->showAppliedPreset();
    editor->tableViewOptions()->selectRow(0);
    ASSERT_EQ(editor->selectedOptionsRow(), 0);

    press(Qt::CTRL | Qt::Key_B);
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSans-Bold"));
    QMenu *format = openMenuOf(KVMenuCommand::bold);
    EXPECT_TRUE(item(KVMenuCommand::bold)->isChecked());
    click(format, KVMenuCommand::italic);
    EXPECT_EQ(watermark->fontName(), QStringLiteral("LiberationSans-BoldItalic"));

    if (!editor->isSidebarShown())
        editor->toggleSidebar();
    QMenu *view = openMenuOf(KVMenuCommand::toggleSidebar);
    click(view, KVMenuCommand::toggleSidebar);
    EXPECT_FALSE(editor->isSidebarShown());
    openMenuOf(KVMenuCommand::toggleSidebar);
    EXPECT_EQ(item(KVMenuCommand::toggleSidebar)->text(),
        Localizer::localizedStringForKey(
            QStringLiteral("MainMenu_View_Show Sidebar"), QStringLiteral("MainMenu")));
    closeMenu(view);
    platform::UserDefaults::standard().removeObject(QStringLiteral("showSidebar"));
}

// The font panel opened from the Format menu edits the watermark of the selected row, starting
// from that watermark's own font: it follows the selection and the sidebar's edits.
TEST_F(MenuEndToEnd, TheFontPanelShowsAndChangesTheSelectedWatermarksFontOnly)
{
    auto first = std::make_shared<KVWatermark>();
    first->setFontName(QStringLiteral("LiberationSans"));
    first->setFontSize(40);
    auto second = std::make_shared<KVWatermark>();
    second->setFontName(QStringLiteral("LiberationSerif"));
    second->setFontSize(64);
    delegate->settings().watermarks = {first, second};
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    KVMainEditorViewController *editor = delegate->mainEditorVC();
    editor->showAppliedPreset();
    KVTableView *table = editor->tableViewOptions();
    // A click on a row's panel beside its controls selects the row.
    auto selectRow = [table](qint64 row) {
        QWidget *rowView = table->rowViewAtRow(row);
        QTest::mouseClick(rowView, Qt::LeftButton, {}, QPoint(5, rowView->height() / 2));
        ASSERT_EQ(table->selectedRow(), row);
    };
    selectRow(0);
    QMenu *format = openMenuOf(KVMenuCommand::showFonts);
    click(format, KVMenuCommand::showFonts);
    QFontDialog *panel = delegate->menuHost().fontPanels().fontPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->currentFont().family(), QStringLiteral("Liberation Sans"));

    selectRow(1);
    EXPECT_EQ(panel->currentFont().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(panel->currentFont().pointSizeF(), 64);
    pickInFontPanel(panel, QStringLiteral("36"));
    EXPECT_EQ(second->fontName(), QStringLiteral("LiberationSerif"));
    EXPECT_EQ(second->fontSize(), 36);
    EXPECT_EQ(first->fontName(), QStringLiteral("LiberationSans"));
    EXPECT_EQ(first->fontSize(), 40);

    // A size typed in the sidebar shows in the panel, so the next pick keeps it.
    auto *cell = dynamic_cast<KVWatermarkTextTableCellView *>(table->viewAtRow(1));
    ASSERT_TRUE(cell);
    QLineEdit *size = cell->comboBoxFontSize()->lineEdit();
    QTest::mouseClick(size, Qt::LeftButton);
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("72"));
    QTest::keyClick(size, Qt::Key_Return);
    ASSERT_EQ(second->fontSize(), 72);
    EXPECT_EQ(panel->currentFont().pointSizeF(), 72);
    pickInFontPanel(panel, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(second->fontName().startsWith(QStringLiteral("DejaVuSerif")))
        << second->fontName().toStdString();
    EXPECT_EQ(second->fontSize(), 72);
    EXPECT_EQ(first->fontName(), QStringLiteral("LiberationSans"));
    panel->hide();
}
