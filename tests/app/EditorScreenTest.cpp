// The editor screen over a plain host: the start-up state, the sidebar toggle, the hint's inline
// icon, the six switches, and the three orders (watermark, table row, canvas graphic) that every
// add, type change, delete and click keeps in step.
#include "support/TestSupport.h"

#include "app/KVEditorHost.h"
#include "app/KVEditorSidebar.h"
#include "app/KVEmptySettingsHint.h"
#include "app/KVMainEditorViewController.h"
#include "app/KVMissingImagePanel.h"
#include "controls/KVButtonCell.h"
#include "controls/KVPopUpButton.h"
#include "editor/KVPreviewView.h"
#include "editor/KVRotationControlDelegate.h"
#include "editor/KVRotationControlView.h"
#include "model/KVNotification.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkCellView.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QHash>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the application: `pathsToProcess` and `settings` hand out the struct's own fields,
// so a test reads and changes exactly what the editor sees. The open panel, processing and file
// viewer calls do nothing, and quick tour offers are only counted so a test can check when one is
// made.
struct FakeHost : KVEditorHost
{
    QStringList paths;
    KVSettings shared;
    int quickTourOffers = 0;

    QStringList &pathsToProcess() override { return paths; }
    KVSettings &settings() override { return shared; }
    void showOpenPanel() override { }
    void startProcessing() override { }
    void selectFileInFileViewer(const QString &) override { }
    void showWatermarkQuickTourIfFirstTime() override { ++quickTourOffers; }
};

/// Counts the posts of one notification while it lives.
struct PostCount
{
    // The observer lambda captures `this`, so the count lives in this object. The destructor
    // removes the observer by its token, so counting ends with the object's scope.
    explicit PostCount(KVNotification name)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
            rawValue(name), nullptr, [this](const platform::Notification &) { ++count; }))
    { }
    ~PostCount() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
    int count = 0;
    platform::NotificationCenter::Token token;
};

// Read by the sidebar test and cleared in `TearDown`.
const QString showSidebarKey = rawValue(KVUserDefaultsKeys::showSidebar);

// Every test gets a fresh editor over a fresh `FakeHost`, inside a 1200×700 window. `host` is
// declared before `window`, so the window, and with it the editor it owns as a child, is destroyed
// before the host the editor points at.
class EditorScreen : public testing::Test
{
protected:
    FakeHost host;
    QWidget window;
    KVMainEditorViewController *editor = nullptr;

    void SetUp() override { makeEditor(); }
    // The sidebar test stores the flag. Removing it here keeps one test's stored state from
    // changing the next test's start-up state.
    void TearDown() override { platform::UserDefaults::standard().removeObject(showSidebarKey); }

    // Deleting the old editor is a no-op on the first call, when `editor` is still null. Later
    // calls let a test rebuild the editor after changing stored state, since the sidebar test
    // expects that state to be read at construction. Pending events are run so the new editor is
    // shown and laid out before anything is checked.
    void makeEditor()
    {
        delete editor;
        window.resize(1200, 700);
        editor = new KVMainEditorViewController(&host, &window);
        editor->setGeometry(window.rect());
        window.show();
        QCoreApplication::processEvents();
    }

    KVTableView &table() const { return *editor->tableViewOptions(); }
    KVPreviewView &canvas() const { return *editor->previewView(); }
    // The host's live list: tests change it directly and then have the editor rebuild from it.
    KVWatermarkList &marks() { return host.shared.watermarks; }

    /// Puts watermarks named by the given texts in place as a preset would.
    void applyMarks(const QStringList &names)
    {
        // `byName` keeps the same shared pointers that go into the list, so `expectInStep`
        // compares identity, not text. The names must be distinct: a repeated name overwrites the
        // earlier entry, and the earlier mark could then never match.
        marks().clear();
        byName.clear();
        for (const QString &name : names) {
            auto mark = std::make_shared<KVWatermark>();
            mark->setText(name);
            marks().append(mark);
            byName.insert(name, mark);
        }
        // Makes the editor rebuild its rows, graphics and switches from the settings just changed,
        // as it does after a preset is applied.
        editor->showAppliedPreset();
    }
    QHash<QString, std::shared_ptr<KVWatermark>> byName;
    // Null when the row's view is not a watermark cell; `expectInStep` asserts against that before
    // using it.
    KVWatermarkCellView *cell(qint64 row) const
    {
        return dynamic_cast<KVWatermarkCellView *>(table().viewAtRow(row));
    }
    /// The watermarks, by the names `applyMarks` gave them, in list order; every row and graphic
    /// must show the watermark of its place.
    void expectInStep(const QStringList &names)
    {
        // Table rows follow the list order, but the canvas holds the graphics in reverse. List
        // index i belongs to graphic n-1-i; with A, B, C, mark A is graphic 2 and C is graphic 0.
        const qint64 n = marks().size();
        // Both counts are asserted first, so the loop below never indexes past either side.
        ASSERT_EQ(n, names.size());
        ASSERT_EQ(canvas().graphicCount(), n);
        for (qint64 i = 0; i < n; ++i) {
            // Adds the list index to any failure message from this iteration.
            SCOPED_TRACE(i);
            EXPECT_EQ(marks().at(i), byName.value(names.at(i)));
            EXPECT_EQ(canvas().graphicAt(n - 1 - i)->underlyingWatermark(), marks().at(i));
            ASSERT_NE(cell(i), nullptr);
            EXPECT_EQ(cell(i)->associatedWatermark(), marks().at(i));
        }
    }
    /// The row selected in the table and the graphic selected on the canvas agree.
    void expectSelection(qint64 row)
    {
        // A row of -1 means nothing is selected. An in-range row maps to the single graphic
        // n-1-row, and any other row to an empty canvas selection. For example, with three marks
        // row 0 expects graphic {2}.
        EXPECT_EQ(table().selectedRow(), row);
        const qint64 n = marks().size();
        const QList<qsizetype> expected =
            row >= 0 && row < n ? QList<qsizetype> {n - 1 - row} : QList<qsizetype> {};
        EXPECT_EQ(canvas().selectionIndexes(), expected);
    }
};

} // namespace

// The editor's state right after construction, with no photos and no settings switched on.
TEST_F(EditorScreen, StartsWithNothingToStartAndNoDialOrFailurePanel)
{
    EXPECT_FALSE(editor->btnStart()->isEnabled());
    EXPECT_FALSE(editor->btnRemoveFromGallery()->isVisibleTo(editor));
    EXPECT_FALSE(editor->rotationControlView()->isVisibleTo(editor));
    EXPECT_FALSE(editor->missingOrInvalidImageView()->isVisibleTo(editor));
    // Nothing switched on: the hint instead of the table, and every switch off.
    EXPECT_TRUE(editor->viewEmptyOptionsBar()->isVisibleTo(editor));
    EXPECT_FALSE(table().isVisibleTo(editor));
    // The object name is printed on failure to tell which of the six switches was on.
    for (QCheckBox *box : {editor->checkBoxWatermark(), editor->checkBoxResize(), editor->checkBoxOptimize(),
             editor->checkBoxFormat(), editor->checkBoxExif(), editor->checkBoxRename()})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
}

// The sidebar's shown state comes from the stored flag at construction, and each toggle stores the
// new state.
TEST_F(EditorScreen, SidebarFollowsItsStoredStateAndItsToggle)
{
    const QString hide = Localizer::localizedStringForKey(QStringLiteral("hideSidebar.toolTip"));
    const QString show = Localizer::localizedStringForKey(QStringLiteral("showSidebar.toolTip"));
    // With no stored value the sidebar starts shown, at its full width of 174.
    EXPECT_TRUE(editor->isSidebarShown()); // never stored
    EXPECT_EQ(editor->sidebarView()->width(), 174);
    EXPECT_EQ(editor->btnShowHideSidebar()->toolTip(), hide);

    // Stored as hidden, then rebuilt, so the new editor starts with a zero-width sidebar and the
    // "show" tooltip.
    platform::UserDefaults::standard().setBool(showSidebarKey, false);
    makeEditor();
    EXPECT_FALSE(editor->isSidebarShown());
    EXPECT_EQ(editor->sidebarView()->width(), 0);
    EXPECT_EQ(editor->btnShowHideSidebar()->toolTip(), show);

    // A click on the button shows the sidebar again and stores true.
    QTest::mouseClick(editor->btnShowHideSidebar(), Qt::LeftButton);
    EXPECT_TRUE(editor->isSidebarShown());
    EXPECT_EQ(editor->btnShowHideSidebar()->toolTip(), hide);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(showSidebarKey));
    // Two toggles in a row end shown; events are run before the width is read.
    editor->toggleSidebar();
    editor->toggleSidebar();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->sidebarView()->width(), 174);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(showSidebarKey));
}

// The hint text is split around a single `<img>` marker into the text before and after it. A
// marker alone gives two empty pieces. A hint with no marker or with two markers falls back to the
// fixed sentence pair.
TEST(EmptySettingsHint, IconGoesAtTheOneMarkerElseAFixedSentenceIsUsed)
{
    const QPair<QString, QString> fallback = {QStringLiteral("Choose the options from the list "),
        QStringLiteral(" on the left and their settings will appear here")};
    const struct
    {
        const char *hint;
        QPair<QString, QString> pieces;
    } cases[] = {
        {"Pick <img> here", {QStringLiteral("Pick "), QStringLiteral(" here")}},
        {"<img>", {QString(), QString()}},
        {"No marker", fallback},
        {"Two <img> markers <img>", fallback},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(KVEmptySettingsHint::hintPieces(QString::fromUtf8(c.hint)), c.pieces);
    }
}

// Each click on a switch posts one bulk change, but a preset applied through `showAppliedPreset`
// moves the switches without posting.
TEST_F(EditorScreen, SettingSwitchesWriteResetAndAnnounceOnClicksOnly)
{
    PostCount bulk(KVNotification::bulkSettingsDidChange);
    // Switching resize on keeps this width rather than replacing it, as the check after the click
    // shows.
    host.shared.resizeSettings.width = 800; // left from an earlier preset, while switched off
    QTest::mouseClick(editor->checkBoxResize(), Qt::LeftButton);
    EXPECT_TRUE(host.shared.resizeSettings.isResizeEnabled());
    EXPECT_EQ(host.shared.resizeSettings.width, 800);
    // Quality is changed after format is on, so switching it off below must put back 80 and
    // keep-original-quality.
    QTest::mouseClick(editor->checkBoxFormat(), Qt::LeftButton);
    host.shared.formatSettings.quality = 40;
    host.shared.formatSettings.keepOriginalQuality = false;
    EXPECT_EQ(bulk.count, 2);
    // Rows: resize then format, whatever order they were switched on in.
    EXPECT_EQ(table().numberOfRows(), 2);

    // Switching off resets the values: width to zero, quality to 80, keep-original-quality to
    // true. The two clicks add two more posts, for four in all.
    QTest::mouseClick(editor->checkBoxResize(), Qt::LeftButton);
    QTest::mouseClick(editor->checkBoxFormat(), Qt::LeftButton);
    EXPECT_FALSE(host.shared.resizeSettings.width);
    EXPECT_EQ(host.shared.formatSettings.quality, 80);
    EXPECT_TRUE(host.shared.formatSettings.keepOriginalQuality);
    EXPECT_EQ(table().numberOfRows(), 0);
    EXPECT_EQ(bulk.count, 4);

    // A preset that switches everything on moves the switches and announces nothing.
    host.shared.metadataSettings.setIsMetadataEnabled(true);
    // Metadata and rename are set straight on the settings, so only `showAppliedPreset` can move
    // their switches. The post count must stay at four and the table must show their two rows.
    host.shared.renameSettings.setIsRenameEnabled(true);
    editor->showAppliedPreset();
    EXPECT_TRUE(editor->checkBoxExif()->isChecked());
    EXPECT_TRUE(editor->checkBoxRename()->isChecked());
    EXPECT_FALSE(editor->checkBoxOptimize()->isChecked());
    EXPECT_EQ(bulk.count, 4);
    EXPECT_EQ(table().numberOfRows(), 2);
}

// Switching on adds one selected mark, posts once and offers the quick tour. Switching off empties
// the list, the canvas and the table, and hides the dial.
TEST_F(EditorScreen, WatermarkSwitchAddsOneSelectedMarkAndEmptiesEverythingWhenOff)
{
    PostCount bulk(KVNotification::bulkSettingsDidChange);
    QTest::mouseClick(editor->checkBoxWatermark(), Qt::LeftButton);
    ASSERT_EQ(marks().size(), 1);
    // The mark the switch made has no name from `applyMarks`, so it is given one here for
    // `expectInStep`.
    byName.insert(QStringLiteral("new"), marks().at(0));
    expectInStep({"new"});
    expectSelection(0);
    EXPECT_EQ(bulk.count, 1);
    EXPECT_EQ(host.quickTourOffers, 1);

    // Marks put in place as a preset would leave the watermark switch on.
    applyMarks({"A", "B", "C"});
    EXPECT_TRUE(editor->checkBoxWatermark()->isChecked());
    // Showing the dial first lets the test check that switching off hides it.
    editor->showRotationControl(30);
    QTest::mouseClick(editor->checkBoxWatermark(), Qt::LeftButton);
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_EQ(canvas().graphicCount(), 0);
    EXPECT_EQ(table().numberOfRows(), 0);
    EXPECT_FALSE(editor->rotationControlView()->isVisibleTo(editor));
    EXPECT_EQ(bulk.count, 2);
    EXPECT_EQ(host.quickTourOffers, 1); // offered only when switching on
}

// A click on a graphic selects the row of the same mark; a click outside all graphics clears the
// selection.
TEST_F(EditorScreen, ClicksOnTheCanvasSelectTheMatchingRow)
{
    applyMarks({"A", "B", "C"});
    expectInStep({"A", "B", "C"});
    expectSelection(-1);

    // Posts the canvas click the editor listens for, with the graphic index in the user info.
    // Because graphics are reversed, graphic 0 selects row 2 of three and graphic 2 selects row 0.
    const auto click = [](qint64 graphic) {
        platform::NotificationCenter::defaultCenter().post(rawValue(KVNotification::userDidClickOnGraphic),
            nullptr, {{rawValue(KVNotificationUserInfoKeys::selectedGraphicIndex), graphic}});
    };
    click(0);
    expectSelection(2);
    click(2);
    expectSelection(0);
    click(-1); // no graphic: the selection stays
    click(7); // beyond the table: the selection stays
    expectSelection(0);
    platform::NotificationCenter::defaultCenter().post(rawValue(KVNotification::userDidClickOnBackground));
    expectSelection(-1);
}

// Each case starts again from A, B, C, D with one row selected, deletes one row through its cell's
// delete button, and checks what is left and which row stays selected. Deleting the selected row
// clears the selection. Deleting a row above the selection moves it up one, from 3 to 2. Deleting
// a row below leaves it where it is, and with nothing selected nothing becomes selected.
TEST_F(EditorScreen, DeletingARowKeepsTheOrdersAndShiftsTheSelection)
{
    const struct
    {
        const char *name;
        qint64 selected;
        qint64 deleted;
        qint64 selectedAfter;
        QStringList left;
    } cases[] = {
        {"the selected first row", 0, 0, -1, {"B", "C", "D"}},
        {"a row above the selection", 3, 1, 2, {"A", "C", "D"}},
        {"a row below the selection", 1, 2, 1, {"A", "B", "D"}},
        {"nothing selected", -1, 3, -1, {"A", "B", "C"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt on every pass, so each case starts from all four marks.
        applyMarks({"A", "B", "C", "D"});
        table().selectRow(c.selected);
        QTest::mouseClick(cell(c.deleted)->btnDeleteWatermark(), Qt::LeftButton);
        expectInStep(c.left);
        expectSelection(c.selectedAfter);
    }

    // Deleting the last one switches the watermarks off and puts the dial away.
    applyMarks({"A"});
    // The dial is shown first so the test can check that deleting the last mark hides it.
    editor->showRotationControl(10);
    QTest::mouseClick(cell(0)->btnDeleteWatermark(), Qt::LeftButton);
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_FALSE(editor->checkBoxWatermark()->isChecked());
    EXPECT_FALSE(editor->rotationControlView()->isVisibleTo(editor));
}

// Choosing a new type in a row's pop-up rebuilds that row and its graphic, keeps all three orders
// in step and selects the new graphic.
TEST_F(EditorScreen, ChangingATypeReplacesItsGraphicAndSelectsIt)
{
    applyMarks({"A", "B", "C"});
    KVPopUpButton *types = cell(0)->popUpBtnWatermarkType();
    // The pop-up's item index is taken to equal the type's raw value.
    types->setCurrentIndex(int(rawValue(KVWatermarkType::datestamp)));
    // `setCurrentIndex` does not emit `activated`, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to act as that choice.
    Q_EMIT types->activated(types->currentIndex());
    expectInStep({"A", "B", "C"});
    EXPECT_EQ(marks().at(0)->type(), KVWatermarkType::datestamp);
    // Row 0 belongs to graphic 2 of three, which is now selected.
    EXPECT_EQ(canvas().selectionIndexes(), QList<qsizetype> {2});
    // The row now shows the panel of its new type.
    EXPECT_EQ(KVTableView::identifierOfView(table().viewAtRow(0)),
        rawValue(KVOptionsViewIdentifier::scriptOrDatestampWatermark));
}

// A click on a script graphic shows the rotation dial; turning it sets the angle of the selected
// watermark, and a click outside hides it.
TEST_F(EditorScreen, ScriptClicksShowTheDialWhichTurnsTheSelectedScript)
{
    applyMarks({"A"});
    // The type is changed on the model, so the preset is reapplied to rebuild the graphic as a
    // script.
    marks().at(0)->setType(KVWatermarkType::script);
    editor->showAppliedPreset();
    // Posted with the canvas as sender. The post carries no angle, so the dial is expected to
    // start at 0.
    platform::NotificationCenter::defaultCenter().post(
        rawValue(KVNotification::userDidClickOnScriptWatermark), &canvas());
    ASSERT_TRUE(editor->rotationControlView()->isVisibleTo(editor));
    EXPECT_EQ(editor->rotationControlView()->rotationAngle(), 0); // no angle given

    // Graphic 0 is the only graphic. The delegate is called directly to stand in for the dial
    // reporting a user's turn.
    canvas().selectGraphicAt(0);
    editor->rotationControlView()->setRotationAngle(135);
    editor->rotationControlView()->delegate()->rotationAngleDidChange(editor->rotationControlView());
    EXPECT_EQ(marks().at(0)->rotationAngle(), 135);
    editor->rotationControlView()->delegate()->userDidClickOutsideRotationControl(
        editor->rotationControlView());
    EXPECT_FALSE(editor->rotationControlView()->isVisibleTo(editor));
}

TEST_F(EditorScreen, ScrollingTheOptionsAnnouncesEachMove)
{
    // Eight rows make the table tall enough to scroll.
    applyMarks({"A", "B", "C", "D", "E", "F", "G", "H"});
    // Made after the marks are applied, so only the two moves below are counted.
    PostCount scrolls(KVNotification::settingsScrollViewDidScroll);
    QScrollBar *bar = table().verticalScrollBar();
    // The scroll bar limits values to its maximum. Requiring more than 20 keeps both `setValue`
    // calls real changes, each of which should be announced.
    ASSERT_GT(bar->maximum(), 20);
    bar->setValue(10);
    bar->setValue(20);
    EXPECT_EQ(scrolls.count, 2);
}

// While editing is locked, the sidebar, canvas and table are disabled and a click on a switch
// changes nothing; unlocking enables them again.
TEST_F(EditorScreen, DuringABatchNothingTakesInput)
{
    applyMarks({"A"});
    editor->setEditingLocked(true);
    EXPECT_FALSE(editor->sidebarView()->isEnabled());
    EXPECT_FALSE(canvas().isEnabled());
    EXPECT_FALSE(table().widget()->isEnabled());
    // The click on the disabled switch must leave resize off.
    QTest::mouseClick(editor->checkBoxResize(), Qt::LeftButton);
    EXPECT_FALSE(host.shared.resizeSettings.isResizeEnabled());
    editor->setEditingLocked(false);
    EXPECT_TRUE(editor->sidebarView()->isEnabled());
    EXPECT_TRUE(canvas().isEnabled());
    EXPECT_TRUE(table().widget()->isEnabled());
}
