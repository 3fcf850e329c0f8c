/*
 * Tests the options table. KVOptionsTableController fills a KVTableView with one row per
 * watermark, then one row per enabled setting, and reaches the preview through a
 * FakeSelectionLink. The Table helper wires host, link, view and controller together and loads the
 * rows once, so each test starts from a populated view. The tests cover row order, heights and
 * drawing styles, cell placement and reuse, and selection from the keyboard, the mouse and the
 * cells themselves. They also cover scrolling, painting, locking for a batch, and reloads after
 * the shared settings change under shown panels. PostLog checks that refreshing from stored values
 * announces nothing.
 */
#include "OptionsFixture.h"

#include "controls/KVPopUpButton.h"
#include "controls/KVSlider.h"
#include "controls/KVTextField.h"
#include "panels/KVExifOptionsTableCellView.h"
#include "panels/KVFormatOptionsTableCellView.h"
#include "panels/KVOptimizeOptionsTableCellView.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVOptionsTableRowView.h"
#include "panels/KVRenameOptionsTableCellView.h"
#include "panels/KVResizeOptionsTableCellView.h"
#include "panels/KVTableView.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace optionsfixture;
using Style = KVTableCellViewDrawingStyle;
using Id = KVOptionsViewIdentifier;

namespace {

// Says which watermarks to add and which setting panels to switch on; tests fill in only the
// fields a case needs.
struct Switches
{
    QList<KVWatermarkType> watermarks;
    bool resize = false;
    bool optimize = false;
    bool format = false;
    bool exif = false;
    bool rename = false;
};

// Writes every switch, so a false field actively disables its setting rather than leaving the host
// default.
void apply(FakeHost &host, const Switches &switches)
{
    for (KVWatermarkType type : switches.watermarks)
        host.addWatermark(type);
    host.resize.setIsResizeEnabled(switches.resize);
    host.optimize.setIsOptimizeEnabled(switches.optimize);
    host.format.setIsFormatEnabled(switches.format);
    host.metadata.setIsMetadataEnabled(switches.exif);
    host.rename.setIsRenameEnabled(switches.rename);
}

struct Table
{
    // The view is sized before the first reload, so the row views are laid out at the 332-pixel
    // width that the geometry and pixel checks assume.
    explicit Table(const Switches &switches = {})
    {
        apply(host, switches);
        view.resize(332, 700);
        controller.setSelectionLink(&link);
        view.reloadData();
    }

    FakeHost host;
    FakeSelectionLink link;
    QWidget emptyBar;
    KVTableView view;
    // Declared last, so host, view and empty bar exist when its initialiser takes them.
    KVOptionsTableController controller {host, &view, &emptyBar};
};

struct ExpectedRow
{
    Id identifier;
    int height;
    Style style;
    bool header;
    bool selectionBar;
};

} // namespace

// Heights depend on position. A settings row that is not first gains a 15-pixel gap: resize is 116
// alone and 131 after a watermark, metadata is 39 alone and 54 after others. The first watermark
// of a group gains 24 (text 124 against 100, script or date stamp 152 against 128). Settings rows
// are always single and never draw the selection bar, and metadata is the only row without a
// header.
TEST(OptionsTable, RowsFollowTheWatermarksThenTheEnabledSettingsWithTheirHeightsAndStyles)
{
    using T = KVWatermarkType;
    struct Case
    {
        const char *name;
        Switches switches;
        QList<ExpectedRow> rows;
    };
    const Case cases[] = {
        {"one text watermark", {.watermarks = {T::text}},
            {{Id::textWatermark, 124, Style::single, true, true}}},
        {"two watermarks", {.watermarks = {T::text, T::image}},
            {{Id::textWatermark, 124, Style::topInGroup, true, true},
                {Id::imageWatermark, 100, Style::bottomInGroup, true, true}}},
        {"three watermarks, date stamp and script later", {.watermarks = {T::image, T::datestamp, T::script}},
            {{Id::imageWatermark, 124, Style::topInGroup, true, true},
                {Id::scriptOrDatestampWatermark, 128, Style::middleInGroup, true, true},
                {Id::scriptOrDatestampWatermark, 128, Style::bottomInGroup, true, true}}},
        {"date stamp first of two", {.watermarks = {T::datestamp, T::text}},
            {{Id::scriptOrDatestampWatermark, 152, Style::topInGroup, true, true},
                {Id::textWatermark, 100, Style::bottomInGroup, true, true}}},
        {"script alone", {.watermarks = {T::script}},
            {{Id::scriptOrDatestampWatermark, 152, Style::single, true, true}}},
        {"resize alone", {.resize = true}, {{Id::resize, 116, Style::single, true, false}}},
        {"resize after a watermark", {.watermarks = {T::text}, .resize = true},
            {{Id::textWatermark, 124, Style::single, true, true},
                {Id::resize, 131, Style::single, true, false}}},
        {"every setting, in the fixed order",
            {.resize = true, .optimize = true, .format = true, .exif = true, .rename = true},
            {{Id::resize, 116, Style::single, true, false}, {Id::optimize, 132, Style::single, true, false},
                {Id::format, 130, Style::single, true, false}, {Id::exif, 54, Style::single, false, false},
                {Id::rename, 107, Style::single, true, false}}},
        {"metadata alone has no header", {.exif = true}, {{Id::exif, 39, Style::single, false, false}}},
        {"rename and optimise, switched on in another order", {.optimize = true, .rename = true},
            {{Id::optimize, 117, Style::single, true, false}, {Id::rename, 107, Style::single, true, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table table(c.switches);
        // An ASSERT inside the loop ends the whole test, not just this case, so a wrong row count
        // stops before rows are indexed.
        ASSERT_EQ(table.view.numberOfRows(), c.rows.size());
        for (qint64 r = 0; r < c.rows.size(); ++r) {
            SCOPED_TRACE(r);
            const ExpectedRow &expected = c.rows[r];
            EXPECT_EQ(table.controller.identifierOfRow(r), expected.identifier);
            EXPECT_EQ(table.controller.heightOfOptionRow(r), expected.height);
            const KVOptionsTableRowView *rowView = table.view.rowViewAtRow(r);
            ASSERT_NE(rowView, nullptr);
            EXPECT_EQ(rowView->height(), expected.height);
            EXPECT_EQ(rowView->drawingStyle(), expected.style);
            EXPECT_EQ(rowView->drawsHeader(), expected.header);
            EXPECT_EQ(rowView->drawsSelection(), expected.selectionBar);
            EXPECT_EQ(rowView->isFirstRow(), r == 0);
        }
        // Asking past the last row gives a height of 139 and no cell.
        EXPECT_EQ(table.controller.heightOfOptionRow(c.rows.size()), 139) << "a row beyond the model";
        EXPECT_EQ(table.controller.optionCellView(c.rows.size()), nullptr);
    }
}

TEST(OptionsTable, SettingsRowsGetTheirCellsBelowTheGapAndNoRowsShowTheEmptyBar)
{
    Table empty;
    EXPECT_EQ(empty.view.numberOfRows(), 0);
    EXPECT_TRUE(empty.view.isHidden());
    EXPECT_FALSE(empty.emptyBar.isHidden());

    // Rows are resize 0, optimise 1, exif 2.
    Table table({.resize = true, .optimize = true, .exif = true});
    EXPECT_FALSE(table.view.isHidden());
    EXPECT_TRUE(table.emptyBar.isHidden());
    const QWidget *optimize = table.view.viewAtRow(1);
    ASSERT_NE(qobject_cast<const KVOptimizeOptionsTableCellView *>(optimize), nullptr);
    EXPECT_EQ(optimize->objectName(), "KVOptimizeOptionsView");
    // The optimise row is 132 high: a 15-pixel gap above a 117-pixel panel.
    EXPECT_EQ(optimize->geometry(), QRect(0, 15, 332, 117)) << "the panel sits below the 15-pixel gap";
    EXPECT_EQ(table.view.viewAtRow(2)->objectName(), "KVExifOptionsView");
}

// Rows are text, script, image, then resize, and graphics run in reverse: row r selects graphic 2
// - r, so row 0 selects graphic 2. A settings row selects no graphic. The rotation control appears
// only for the script row when the photo is present, and it shows that watermark's 30-degree
// angle.
TEST(OptionsTable, SelectingARowSelectsItsGraphicAndShowsTheRotationControlOnlyForScriptsOnAPhoto)
{
    struct Case
    {
        const char *name;
        qint64 row;
        bool photoMissing;
        std::optional<qint64> graphic;
        bool rotationShown;
    };
    // Watermarks text, script, image; graphics are in reverse order (row r is graphic 2 - r).
    const Case cases[] = {
        {"text row", 0, false, 2, false},
        {"script row on a photo", 1, false, 1, true},
        {"script row without a photo", 1, true, 1, false},
        {"image row", 2, false, 0, false},
        {"option row", 3, false, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table table({.watermarks = {KVWatermarkType::text, KVWatermarkType::script, KVWatermarkType::image},
            .resize = true});
        table.host.marks[1]->setRotationAngle(30);
        table.link.graphics = 3;
        table.link.backgroundMissing = c.photoMissing;
        // Preset to the opposite of the expected value, so the check proves the controller set it
        // either way.
        table.link.rotationShown = !c.rotationShown;
        table.view.selectRow(c.row);
        EXPECT_EQ(table.link.selectedGraphic, c.graphic);
        EXPECT_EQ(table.link.rotationShown, c.rotationShown);
        if (c.rotationShown)
            EXPECT_EQ(table.link.rotationAngle, 30);
    }
}

TEST(OptionsTable, ReloadKeepsTheSelectedIndexWhileItExistsAndDropsItWhenItVanished)
{
    Table table({.resize = true, .format = true, .rename = true});
    // Rows are resize 0, format 1, rename 2.
    table.view.selectRow(1);
    table.host.optimize.setIsOptimizeEnabled(true);
    // Enabling optimise pushes format to row 2. The selection is kept by index, so row 1 stays
    // selected although it now holds optimise.
    table.controller.reloadOptionsAndRestoreSelection();
    EXPECT_EQ(table.view.selectedRow(), 1) << "the index stays, though optimise now lies there";
    EXPECT_EQ(table.controller.identifierOfRow(1), Id::optimize);
    EXPECT_TRUE(table.view.rowViewAtRow(1)->isSelected());

    // Row 3 is rename. Once rename is disabled only rows 0 to 2 remain, so the reload drops the
    // selection and tells the link nullopt. The link is preset to 5 so that change can be seen.
    table.view.selectRow(3);
    table.host.rename.setIsRenameEnabled(false);
    table.link.selectedGraphic = 5;
    table.controller.reloadOptionsAndRestoreSelection();
    EXPECT_EQ(table.view.selectedRow(), -1);
    EXPECT_EQ(table.link.selectedGraphic, std::nullopt);
}

TEST(OptionsTable, ACellThatAsksIsSelectedAndCellsAreReusedNeverDeletedByAReload)
{
    Table table({.resize = true, .optimize = true});
    auto *cell = qobject_cast<KVOptimizeOptionsTableCellView *>(table.view.viewAtRow(1));
    ASSERT_NE(cell, nullptr);
    // rowForView maps any descendant of a cell, such as its slider, to that cell's row; an
    // unrelated widget gives -1.
    EXPECT_EQ(table.view.rowForView(cell->sliderOptimizeLevel()), 1);
    QWidget stranger;
    EXPECT_EQ(table.view.rowForView(&stranger), -1);

    // A cell asking for selection selects the row it currently occupies.
    cell->notifySelectionChanged();
    EXPECT_EQ(table.view.selectedRow(), 1);
    table.view.show();
    QTest::mouseClick(
        table.view.viewAtRow(0)->findChild<QWidget *>(QStringLiteral("lblTitle")), Qt::LeftButton);
    EXPECT_EQ(table.view.selectedRow(), 0) << "a press on a plain label selects its row";
    // Row 1 is selected again before the reload test below.
    cell->notifySelectionChanged();

    // A panel whose own handler reloads the table survives the reload and is handed out again.
    QPointer<KVOptimizeOptionsTableCellView> guard(cell);
    QObject::connect(cell->sliderOptimizeLevel(), &KVSlider::userValueChanged, &table.view,
        [&table] { table.controller.reloadOptionsAndRestoreSelection(); });
    cell->sliderOptimizeLevel()->setFocus();
    QTest::keyClick(cell->sliderOptimizeLevel(), Qt::Key_End);
    // Lets queued events run before the guard is checked.
    QApplication::processEvents();
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(table.view.viewAtRow(1), cell);
    EXPECT_EQ(table.host.optimize.optimizeLevel, KVOptimizeSettings::KVOptimizationLevel::fifth);

    // The row a cell asks for moves with it; a cell put aside by the reload asks for nothing.
    auto *resize = qobject_cast<KVResizeOptionsTableCellView *>(table.view.viewAtRow(0));
    ASSERT_NE(resize, nullptr);
    // With resize off, optimise moves up to row 0 and the resize cell is put aside. Its request
    // then selects nothing, while the optimise cell's request selects its new row 0.
    table.host.resize.setIsResizeEnabled(false);
    table.controller.reloadOptionsAndRestoreSelection();
    EXPECT_EQ(table.view.viewAtRow(0), cell);
    EXPECT_EQ(table.view.rowForView(cell), 0);
    ASSERT_EQ(table.view.selectedRow(), -1);
    resize->notifySelectionChanged();
    EXPECT_EQ(table.view.selectedRow(), -1);
    cell->notifySelectionChanged();
    EXPECT_EQ(table.view.selectedRow(), 0);
}

TEST(OptionsTable, ScrollingToAnOptionRowMovesOnlyForEnabledSettings)
{
    // Rows are three text watermarks 0 to 2, then resize 3, optimise 4, format 5 and rename 6.
    Table table({.watermarks = {KVWatermarkType::text, KVWatermarkType::text, KVWatermarkType::text},
        .resize = true,
        .optimize = true,
        .format = true,
        .rename = true});
    table.view.resize(332, 200);
    // Insets of 15 above and below. The content height is therefore row 6's top plus rename's 107
    // plus the bottom inset.
    table.view.setContentInsets(15, 15);
    QApplication::processEvents();
    EXPECT_EQ(table.view.rowViewAtRow(0)->y(), 15);
    EXPECT_EQ(table.view.widget()->height(), table.view.rowTop(6) + 107 + 15);
    // Exif is not enabled, so asking to scroll to it leaves the view at the top.
    table.controller.scrollToOptionRow(Id::exif);
    EXPECT_EQ(table.view.verticalScrollBar()->value(), 0);
    table.controller.scrollToOptionRow(Id::rename);
    // Rename must end up fully visible with its bottom inset inside the 200-pixel view, which
    // forces a scroll below 0.
    const int value = table.view.verticalScrollBar()->value();
    EXPECT_GT(value, 0);
    const int top = table.view.rowTop(6);
    EXPECT_LE(value, top - 15);
    EXPECT_GE(value + table.view.viewport()->height(), top + 107 + 15) << "with the inset below";
}

// x 5 and 325 lie outside the panel, and x 16 lies on the selection bar. A single row that is not
// first starts 15 pixels lower (header 25 against 10, bar 70 against 60). Middle and bottom rows
// have no header. Only top and middle rows end in a separator line on their last pixel row.
TEST(OptionsTable, RowViewsPaintTheirPanelHeaderAndSelectionBar)
{
    struct Case
    {
        const char *name;
        Style style;
        bool first;
        int height;
        int headerY; // -1: no header
        int barY; // -1: no bar
        int bodyY;
    };
    const Case cases[] = {
        {"single, first", Style::single, true, 124, 10, 60, 60},
        {"single, not first", Style::single, false, 131, 25, 70, 70},
        {"top of the group", Style::topInGroup, true, 124, 10, 60, 60},
        {"middle of the group", Style::middleInGroup, false, 100, -1, 10, 10},
        {"bottom of the group", Style::bottomInGroup, false, 100, -1, 10, 10},
    };
    const QColor background = KVOptionsTableRowView::backgroundColor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KVOptionsTableRowView row;
        row.resize(332, c.height);
        row.setDrawingStyle(c.style);
        row.setIsFirstRow(c.first);
        row.setSelected(true);
        const QImage image = row.grab().toImage();
        EXPECT_EQ(image.pixelColor(5, c.height / 2), background) << "left of the panel";
        EXPECT_EQ(image.pixelColor(325, c.height / 2), background) << "right of the panel";
        EXPECT_EQ(image.pixelColor(16, c.barY), row.selectionColor());
        EXPECT_EQ(image.pixelColor(150, c.bodyY), row.bodyFillColor());
        if (c.headerY >= 0)
            EXPECT_EQ(image.pixelColor(150, c.headerY), row.headerFillColor());
        if (!c.first && c.style == Style::single)
            EXPECT_EQ(image.pixelColor(150, 7), background) << "the gap above the panel";
        const bool separator = c.style == Style::topInGroup || c.style == Style::middleInGroup;
        EXPECT_EQ(image.pixelColor(150, c.height - 1) == row.separatorFillColor(), separator);

        row.setSelected(false);
        // Once deselected, the bar position shows the body fill.
        EXPECT_EQ(row.grab().toImage().pixelColor(16, c.barY), row.bodyFillColor());
    }
}

TEST(OptionsTable, LockingForABatchCommitsWhatIsBeingTypedAndDisablesEveryPanel)
{
    Table table({.format = true, .rename = true});
    table.view.show();
    // The window must be active for focus and key clicks to reach the field.
    QApplication::setActiveWindow(&table.view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table.view));
    auto *format = qobject_cast<KVFormatOptionsTableCellView *>(table.view.viewAtRow(0));
    ASSERT_NE(format, nullptr);
    format->textFieldQuality()->setFocus();
    format->textFieldQuality()->selectAll();
    QTest::keyClicks(format->textFieldQuality(), QStringLiteral("64"));
    // Typing changes only the field; the stored quality keeps its 80 until the text is committed.
    EXPECT_EQ(table.host.format.quality, 80) << "not yet committed";

    // Locking commits the pending text (80 becomes 64) and disables every cell; unlocking enables
    // them again.
    table.controller.setEditingLocked(true);
    EXPECT_EQ(table.host.format.quality, 64);
    EXPECT_FALSE(format->isEnabled());
    EXPECT_FALSE(table.view.viewAtRow(1)->isEnabled());
    table.controller.setEditingLocked(false);
    EXPECT_TRUE(table.view.viewAtRow(1)->isEnabled());
}

TEST(OptionsTable, TheKeyboardMovesTheSelectionWhileTheTableHasTheFocusAndTabWalksThePanelsInRowOrder)
{
    // Rows are two text watermarks 0 and 1, then resize 2, format 3 and rename 4.
    Table table({.watermarks = {KVWatermarkType::text, KVWatermarkType::text},
        .resize = true,
        .format = true,
        .rename = true});
    table.link.graphics = 2;
    table.view.resize(332, 260);
    table.view.show();
    QApplication::setActiveWindow(&table.view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table.view));
    QScrollBar *bar = table.view.verticalScrollBar();

    struct Case
    {
        qint64 selected;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qint64 expected;
    };
    // With no selection, Down picks the first row and Up picks the last. At either end the
    // selection stays put. Shift+Down does not move it, and Home scrolls without changing the row.
    // Other moves must scroll the row's top 20 pixels into view.
    const Case cases[] = {
        {-1, Qt::Key_Down, Qt::NoModifier, 0},
        {-1, Qt::Key_Up, Qt::NoModifier, 4},
        {0, Qt::Key_Up, Qt::NoModifier, 0},
        {4, Qt::Key_Down, Qt::NoModifier, 4},
        {2, Qt::Key_Down, Qt::NoModifier, 3},
        {0, Qt::Key_Down, Qt::NoModifier, 1},
        {1, Qt::Key_Down, Qt::ShiftModifier, 1},
        {3, Qt::Key_Home, Qt::NoModifier, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from row " << c.selected << ", key " << c.key);
        table.view.selectRow(c.selected);
        table.view.setFocus();
        QTest::keyClick(&table.view, c.key, c.modifiers);
        EXPECT_EQ(table.view.selectedRow(), c.expected);
        const int top = table.view.rowTop(c.expected);
        if (c.key != Qt::Key_Home && c.modifiers == Qt::NoModifier) {
            EXPECT_LE(bar->value(), top) << "the row is scrolled into view";
            EXPECT_GE(bar->value() + table.view.viewport()->height(), top + 20);
        }
    }
    // The last case was Home, so the view is back at the top.
    EXPECT_EQ(bar->value(), 0) << "Home scrolls to the top";
    // End scrolls to the bottom and keeps row 3 selected.
    QTest::keyClick(&table.view, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(table.view.selectedRow(), 3);
    table.view.selectRow(0);
    QTest::keyClick(&table.view, Qt::Key_Down);
    // Row 1 maps to graphic 0 because, with two graphics, the order is reversed.
    EXPECT_EQ(table.link.selectedGraphic, 0) << "row 1 of two watermarks is graphic 0";

    // Arrows typed into a field of a panel are the field's; a press on a row's background gives
    // the focus back to the table.
    auto *resize = table.view.viewAtRow(2);
    auto *width = resize->findChild<KVTextField *>(QStringLiteral("textFieldWidthOrHeight"));
    width->setFocus();
    // These arrows go to the focused resize field, so row 1 stays selected.
    QTest::keyClick(width, Qt::Key_Up);
    QTest::keyClick(width, Qt::Key_Down);
    EXPECT_EQ(table.view.selectedRow(), 1);
    table.view.scrollRowToVisible(2);
    // A press on the title label selects the row and takes the focus back from the field.
    QTest::mouseClick(resize->findChild<QWidget *>(QStringLiteral("lblTitle")), Qt::LeftButton);
    EXPECT_EQ(table.view.selectedRow(), 2);
    EXPECT_TRUE(table.view.hasFocus());

    // Cells come back from the pool in another order than they were made; Tab still follows the rows.
    table.host.resize.setIsResizeEnabled(false);
    table.host.format.setIsFormatEnabled(false);
    table.controller.reloadOptionsAndRestoreSelection();
    table.host.resize.setIsResizeEnabled(true);
    table.host.format.setIsFormatEnabled(true);
    table.controller.reloadOptionsAndRestoreSelection();
    table.view.setFocus();
    qint64 lastRow = 0;
    int lastY = -1;
    QList<qint64> rowsVisited;
    // Each Tab must move to a later row, or lower within the same row. The walk stops once the
    // focus leaves the cells, and is capped at 60 steps.
    for (int step = 0; step < 60; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        const qint64 row = table.view.rowForView(focused);
        if (row < 0)
            break;
        const int y = focused->mapTo(table.view.viewAtRow(row), QPoint(0, 0)).y();
        ASSERT_TRUE(row > lastRow || (row == lastRow && y >= lastY))
            << "row " << row << " y " << y << " after row " << lastRow << " y " << lastY;
        if (rowsVisited.isEmpty() || rowsVisited.last() != row)
            rowsVisited.append(row);
        lastRow = row;
        lastY = y;
    }
    EXPECT_EQ(rowsVisited.last(), 4) << "Tab reaches the last panel";
    EXPECT_EQ(rowsVisited, (QList<qint64> {0, 1, 2, 3, 4}));

    // A press where no row lies clears the selection.
    table.host.marks.clear();
    table.host.format.setIsFormatEnabled(false);
    table.host.rename.setIsRenameEnabled(false);
    table.controller.reloadOptionsAndRestoreSelection();
    table.view.selectRow(0);
    width->setFocus();
    const QPoint below(160, 250);
    QWidget *hit = table.view.viewport()->childAt(below);
    QWidget *target = hit ? hit : table.view.viewport();
    // The click goes to whichever child lies under the point, or to the viewport itself, in that
    // widget's coordinates.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table.view.viewport(), below));
    EXPECT_EQ(table.view.selectedRow(), -1);
    EXPECT_TRUE(table.view.hasFocus());
}

// Applying a preset writes the shared settings and reloads the table: the panels already shown
// take the new values (out-of-range ones within their bounds, a resize side of 0 or less as stored,
// for the batch start names it when it refuses it) and nothing is announced, so the preset is not
// marked edited and no rebuild is asked for.
TEST(OptionsTable, APresetAppliedWhileThePanelsAreShownRefreshesThemWithoutAnnouncingAnything)
{
    // Rows are resize 0, optimise 1, format 2, exif 3, rename 4; format stays selected through the
    // reload.
    Table table({.resize = true, .optimize = true, .format = true, .exif = true, .rename = true});
    table.view.selectRow(2);
    auto *resize = qobject_cast<KVResizeOptionsTableCellView *>(table.view.viewAtRow(0));
    auto *optimize = qobject_cast<KVOptimizeOptionsTableCellView *>(table.view.viewAtRow(1));
    auto *format = qobject_cast<KVFormatOptionsTableCellView *>(table.view.viewAtRow(2));
    auto *exif = qobject_cast<KVExifOptionsTableCellView *>(table.view.viewAtRow(3));
    auto *rename = qobject_cast<KVRenameOptionsTableCellView *>(table.view.viewAtRow(4));
    ASSERT_TRUE(resize && optimize && format && exif && rename);

    PostLog posts({rawValue(KVNotification::bulkSettingsDidChange),
        rawValue(KVNotification::selectedSettingsDidChange)});
    table.host.resize.resizeType = KVResizeType::freeSize;
    table.host.resize.width = -40;
    table.host.resize.height = 1200;
    table.host.optimize.optimizeLevel = KVOptimizeSettings::KVOptimizationLevel::fifth;
    table.host.format.fileType = KVFormatSettings::KVOutputType::JPEG;
    table.host.format.quality = 150;
    table.host.metadata.metadataOptions = KVMetadataSettings::KVMetadataOptions(4);
    table.host.rename.name = QString(300, QLatin1Char('n'));
    table.host.rename.startingNumber = 12000;
    table.host.rename.digitsPosition = KVRenameSettings::KVDigitsPosition::prefix;
    table.controller.reloadOptionsAndRestoreSelection();

    EXPECT_EQ(table.view.viewAtRow(0), resize) << "the same panels are handed out again";
    EXPECT_EQ(resize->popUpBtnResizeType()->currentIndex(), 3);
    EXPECT_EQ(resize->textFieldWidthOrHeight()->text(), QStringLiteral("-40"));
    EXPECT_EQ(resize->textFieldHeight()->text(), QStringLiteral("1200"));
    EXPECT_EQ(optimize->sliderOptimizeLevel()->value(), 5);
    EXPECT_EQ(format->popUpBtnFormat()->currentIndex(), 1);
    EXPECT_EQ(format->sliderQuality()->value(), 100);
    EXPECT_EQ(format->textFieldQuality()->text(), QStringLiteral("100"));
    EXPECT_EQ(exif->popUpBtnMetadata()->caption(), QStringLiteral("Copyright"));
    EXPECT_EQ(rename->textFieldName()->text().size(), 230);
    EXPECT_EQ(rename->textFieldBeginAt()->text(), QStringLiteral("9999"));
    EXPECT_EQ(rename->popUpBtnDigitsPosition()->currentIndex(), 1);
    EXPECT_EQ(table.view.selectedRow(), 2);

    EXPECT_TRUE(posts.entries.isEmpty()) << posts.entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(table.host.previewRebuildRequests, 0);
    EXPECT_EQ(table.host.format.quality, 150) << "showing a value within bounds leaves the stored one";
    EXPECT_EQ(table.host.resize.width, -40);
}

// A reload while a field is still being typed in (a preset applied from the keyboard, say) shows
// the settings as they now are: the stale text is neither stored over them nor announced.
TEST(OptionsTable, AReloadWhileTypingDropsTheUncommittedTextInsteadOfStoringItOverTheNewSettings)
{
    // Rows are a text watermark 0 and format 1.
    Table table({.watermarks = {KVWatermarkType::text}, .format = true});
    table.view.show();
    QApplication::setActiveWindow(&table.view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table.view));
    auto applied = std::make_shared<KVWatermark>();
    applied->setOpacity(0.5);
    PostLog posts({rawValue(KVNotification::bulkSettingsDidChange),
        rawValue(KVNotification::watermarkSettingsDidChange)});

    auto *format = qobject_cast<KVFormatOptionsTableCellView *>(table.view.viewAtRow(1));
    ASSERT_NE(format, nullptr);
    format->textFieldQuality()->setFocus();
    format->textFieldQuality()->selectAll();
    QTest::keyClicks(format->textFieldQuality(), QStringLiteral("64"));
    // The stored quality changes to 50 while "64" is still uncommitted; the reload shows 50 and
    // leaves the stored value alone.
    table.host.format.quality = 50;
    table.controller.reloadOptionsAndRestoreSelection();
    EXPECT_EQ(table.host.format.quality, 50);
    EXPECT_EQ(format->textFieldQuality()->text(), QStringLiteral("50"));

    const std::shared_ptr<KVWatermark> before = table.host.marks.at(0);
    auto *opacity = table.view.viewAtRow(0)->findChild<KVTextField *>(QStringLiteral("textFieldOpacity"));
    ASSERT_NE(opacity, nullptr);
    opacity->setFocus();
    opacity->selectAll();
    QTest::keyClicks(opacity, QStringLiteral("30"));
    // The list entry is swapped for another watermark with opacity 0.5. The old one keeps its 0.8,
    // and the field shows the new value as 50, not the typed 30.
    table.host.marks[0] = applied;
    table.controller.reloadOptionsAndRestoreSelection();
    EXPECT_DOUBLE_EQ(before->opacity(), 0.8);
    EXPECT_DOUBLE_EQ(applied->opacity(), 0.5);
    EXPECT_EQ(opacity->text(), QStringLiteral("50"));

    EXPECT_TRUE(posts.entries.isEmpty()) << posts.entries.join(QLatin1Char(' ')).toStdString();
    // After a reload that dropped typing, the focus ends on the table.
    EXPECT_TRUE(table.view.hasFocus());
}
