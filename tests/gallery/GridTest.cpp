#include "GridFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using gridtest::Strip;

namespace {

TEST(Grid, KeepsWidgetsOnlyNearTheVisibleRange)
{
    // 200 px show 5 cells of 45 (4.4 visible); the overflow is 4 per row x 3 rows each side.
    Strip strip(200, 35);
    strip.load(100);
    EXPECT_EQ(strip.grid->rangeOfVisibleItems(), (IndexRange {0, 5}));
    EXPECT_EQ(strip.grid->rangeOfVisibleItemsWithOverflow(), (IndexRange {0, 17}));
    EXPECT_EQ(strip.grid->indexesOfViewControllers(), IndexSet::withRange({0, 17}));
    // The strip grew to hold every cell: 2 + 100 x 45 + 2.
    EXPECT_EQ(strip.grid->width(), 4504);

    // Scrolling far away recycles the widgets and reuses them for the new range.
    const int created = strip.delegate.created;
    strip.scrollTo(2000);
    const IndexRange range = strip.grid->rangeOfVisibleItemsWithOverflow();
    EXPECT_EQ(strip.grid->indexesOfViewControllers(), IndexSet::withRange(range));
    EXPECT_EQ(strip.delegate.created, created + std::max<int>(0, int(range.length) - 17));
    for (const auto &[index, widget] : strip.grid->visibleViewControllers())
        EXPECT_EQ(widget->geometry(), strip.grid->rectOfItemAtIndex(index).toRect());
}

// The widget of an item that scrolled away is filled again for an item scrolled into view, and
// placed on that item's cell.
TEST(Grid, RecycledWidgetsShowTheItemsScrolledIntoView)
{
    Strip strip(200, 35);
    strip.load(100);
    QWidget *first = strip.grid->viewControllerForItemAtIndex(0);
    strip.delegate.log.clear();
    strip.scrollTo(2000);
    EXPECT_EQ(strip.grid->viewControllerForItemAtIndex(0), nullptr);
    qint64 shown = kNotFound;
    for (const auto &[index, widget] : strip.grid->visibleViewControllers()) {
        if (widget == first)
            shown = index;
    }
    ASSERT_NE(shown, kNotFound);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->geometry(), strip.grid->rectOfItemAtIndex(shown).toRect());
    EXPECT_TRUE(strip.delegate.entries("show").contains(QString::number(shown)));
}

TEST(Grid, ReloadWithFewerItemsRebindsAndRecycles)
{
    Strip strip(500, 35);
    strip.load(5);
    strip.delegate.log.clear();
    strip.grid->reloadDataWithItems(gridtest::numberedItems(3), {}, false);
    // Before the new layout arrives, items 0-2 are bound again and 3-4 put away.
    EXPECT_EQ(strip.delegate.entries("show"), (QStringList {"0", "1", "2"}));
    EXPECT_EQ(strip.delegate.log.count("invisible"), 2);
    EXPECT_EQ(strip.grid->indexesOfViewControllers(), (IndexSet {0, 1, 2}));
    gridtest::settle(strip.grid);
    EXPECT_EQ(strip.grid->viewControllerForItemAtIndex(0)->x(), 182); // centred again

    // Emptying the caches drops every widget.
    strip.grid->reloadDataWithItems(gridtest::numberedItems(3), {}, true);
    EXPECT_TRUE(strip.grid->reusableViewControllers().isEmpty());
    gridtest::settle(strip.grid);
    EXPECT_EQ(strip.grid->indexesOfViewControllers(), (IndexSet {0, 1, 2}));
}

TEST(Grid, EmptyContentAndResizeSelection)
{
    Strip strip(300, 35);
    strip.load(0);
    EXPECT_EQ(strip.grid->size(), QSize(300, 35));
    strip.area->resize(320, 35);
    gridtest::settle(strip.grid);
    EXPECT_TRUE(strip.grid->selectionIndexes().isEmpty()); // nothing to select

    // With items but no selection, a resize selects the first.
    strip.grid->reloadDataWithItems(gridtest::numberedItems(4), {}, false);
    gridtest::settle(strip.grid);
    strip.grid->deselectAllItems();
    strip.area->resize(400, 35);
    gridtest::settle(strip.grid);
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {0});
}

TEST(Grid, WithoutDelegateReloadDoesNothing)
{
    BCCollectionView grid;
    bool completed = false;
    grid.reloadDataWithItems(gridtest::numberedItems(3), {}, false, [&] { completed = true; });
    gridtest::settle(&grid);
    EXPECT_FALSE(completed);
    EXPECT_EQ(grid.itemCount(), 0);
}

TEST(Grid, SelectionNoticesAreCoalescedPerEventLoopPass)
{
    Strip strip(500, 35);
    strip.load(5);
    strip.delegate.selectionNotices = 0;
    strip.grid->selectItemAtIndex(1);
    strip.grid->deselectItemAtIndex(1);
    strip.grid->selectItemAtIndex(2);
    EXPECT_EQ(strip.delegate.selectionNotices, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.delegate.selectionNotices, 1);
}

TEST(Grid, ThePressedItemKeepsItsWidgetWhileScrolledAway)
{
    Strip strip(200, 35);
    strip.load(100);
    QTest::mousePress(strip.grid, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(strip.grid->mouseMarkingOriginIndex(), 0);
    strip.scrollTo(3000);
    EXPECT_NE(strip.grid->viewControllerForItemAtIndex(0), nullptr);
    QTest::mouseRelease(strip.grid, Qt::LeftButton, Qt::NoModifier, QPoint(3010, 10));
    strip.scrollTo(3001);
    EXPECT_EQ(strip.grid->viewControllerForItemAtIndex(0), nullptr);
}

TEST(Grid, DrawsBackgroundAndSelectionFrame)
{
    Strip strip(300, 35);
    strip.load(3);
    strip.grid->setBackgroundColor(QColor(41, 41, 41));
    strip.grid->deselectAllItems();
    strip.grid->selectItemAtIndex(1);
    const QImage picture = strip.grid->grab().toImage();
    // Items are plain widgets without a fill, so the grid shows through: grey background, and a
    // blue frame 2 points wide around the selected cell (x 127 to 172), just outside its sides.
    EXPECT_EQ(QColor(picture.pixel(5, 17)), QColor(41, 41, 41));
    EXPECT_EQ(QColor(picture.pixel(125, 17)), QColor(0, 154, 251));
    EXPECT_EQ(QColor(picture.pixel(126, 17)), QColor(0, 154, 251));
    EXPECT_EQ(QColor(picture.pixel(173, 17)), QColor(0, 154, 251));
    EXPECT_EQ(QColor(picture.pixel(149, 17)), QColor(41, 41, 41));

    BCCollectionView plain;
    plain.resize(20, 20);
    EXPECT_EQ(QColor(plain.grab().toImage().pixel(10, 10)), QColor(Qt::white));
}

} // namespace
