/*
 * Tests grid layout at two levels. The pure function BCCollectionViewLayoutOperation::layoutItems
 * is fed hand-built inputs in row mode (1) and strip mode (0), and the positions, rows and columns
 * it returns are checked. The same function is also checked to return nothing for degenerate
 * inputs and to return an empty result when cancelled. Through a Strip, the tests then check the
 * layout manager's hit testing with and without a selection inset, and that a new reload
 * supersedes a layout still running.
 */
#include "GridFixture.h"

#include "gallery/BCCollectionViewLayoutOperation.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Input = BCCollectionViewLayoutInput;

// The cancel check always answers false. The optional result is dereferenced directly, so callers
// pass only inputs that yield a layout.
std::vector<BCCollectionViewLayoutItem> layout(const Input &input)
{
    return *BCCollectionViewLayoutOperation::layoutItems(input, [] { return false; });
}

Input input(int mode, QSizeF cell, QRectF visible, qint64 count)
{
    Input in;
    in.viewLayoutConstraint = mode;
    in.cellSize = cell;
    in.visibleRect = visible;
    in.itemCount = count;
    return in;
}

// The expected top-left corner, row and column of one item. Its size is always the input's cell
// size.
struct Placement
{
    qint64 index;
    qreal x, y;
    qint64 row, column;
};

struct LayoutCase
{
    const char *name;
    Input in;
    std::vector<Placement> expected;
};

TEST(GridLayout, PlacesItemsInBothModes)
{
    // Per the case name, items 0–1 form the collapsed first group, which takes no room. Its items
    // are placed at x -200, and items 2 onwards start under a second 20-high header, at y 40.
    Input grouped = input(1, {100, 100}, {0, 0, 500, 400}, 6);
    grouped.groups = {{0, 2, true}, {2, 4, false}};
    grouped.groupHeaderHeight = 20;

    // The worked numbers behind the cases are as follows. 500 / 100 gives 5 per row, so item 5
    // wraps. In 350, three cells leave 50 spread over 4 gaps, or 12 each, so x = 12, 124, 236. A
    // strip of 3 × 45 = 135 centred in 500 starts at (500 − 135) / 2 ≈ 182. A strip that overflows
    // starts at 2, so item 4 sits at 2 + 4 × 45 = 182. A strip 70 high fits two rows of 34, and
    // items fill each column top then bottom.
    const LayoutCase cases[] = {
        {"rows: five cells fill 500 exactly, the sixth wraps", input(1, {100, 100}, {0, 0, 500, 400}, 6),
            {{0, 0, 0, 0, 0}, {4, 400, 0, 0, 4}, {5, 0, 100, 1, 0}}},
        {"rows: three cells in 350 get equal margins of 12", input(1, {100, 100}, {0, 0, 350, 400}, 4),
            {{0, 12, 0, 0, 0}, {1, 124, 0, 0, 1}, {2, 236, 0, 0, 2}, {3, 12, 100, 1, 0}}},
        {"strip: three cells centred in 500", input(0, {45, 34}, {0, 0, 500, 35}, 3),
            {{0, 182, 0, 0, 0}, {1, 227, 0, 0, 1}, {2, 272, 0, 0, 2}}},
        {"strip: more cells than fit start at 2", input(0, {45, 34}, {0, 0, 100, 35}, 5),
            {{0, 2, 0, 0, 0}, {4, 182, 0, 0, 4}}},
        {"strip two cells high: rows alternate", input(0, {45, 34}, {0, 0, 100, 70}, 5),
            {{0, 2, 0, 0, 0}, {1, 2, 34, 1, 0}, {2, 47, 0, 0, 1}, {3, 47, 34, 1, 1}, {4, 92, 0, 0, 2}}},
        {"a collapsed group takes no room; the next header follows", grouped,
            {{0, -200, 20, 0, 0}, {1, -200, 20, 0, 0}, {2, 0, 40, 0, 0}, {5, 300, 40, 0, 3}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = layout(c.in);
        // There is one layout entry per input item, in index order, so each entry can be reached
        // by `p.index`.
        ASSERT_EQ(qint64(items.size()), c.in.itemCount);
        for (const auto &p : c.expected) {
            const auto &item = items[std::size_t(p.index)];
            EXPECT_EQ(item.itemIndex, p.index);
            EXPECT_EQ(item.itemRect.topLeft(), QPointF(p.x, p.y)) << "item " << p.index;
            EXPECT_EQ(item.itemRect.size(), c.in.cellSize);
            EXPECT_EQ(item.rowIndex, p.row) << "item " << p.index;
            EXPECT_EQ(item.columnIndex, p.column) << "item " << p.index;
        }
    }
}

TEST(GridLayout, DegenerateInputsLayOutNothing)
{
    // A zero cell width, a zero cell height, an unknown mode (7) and zero items each produce an
    // empty layout.
    EXPECT_TRUE(layout(input(0, {0, 34}, {0, 0, 500, 35}, 3)).empty());
    EXPECT_TRUE(layout(input(1, {45, 0}, {0, 0, 500, 35}, 3)).empty());
    EXPECT_TRUE(layout(input(7, {45, 34}, {0, 0, 500, 35}, 3)).empty());
    EXPECT_TRUE(layout(input(0, {45, 34}, {0, 0, 500, 35}, 0)).empty());
    // A cancelled layout delivers nothing.
    EXPECT_FALSE(BCCollectionViewLayoutOperation::layoutItems(
        input(0, {45, 34}, {0, 0, 500, 35}, 3), [] { return true; }));
}

TEST(GridLayout, HitTestingUsesCellsAndTheirContent)
{
    // This is the same geometry as the 350-wide row case: cells at x 12, 124 and 236, with item 3
    // starting row 1.
    gridtest::Strip strip(350, 400, 1);
    strip.delegate.cell = {100, 100};
    strip.load(4);
    auto *manager = strip.grid->layoutManager();
    ASSERT_EQ(manager->itemLayouts().size(), 4u);
    EXPECT_EQ(manager->indexOfItemAtPoint({50, 50}), 0);
    // x 120 lies after item 0's right edge (112) and before item 1 (124).
    EXPECT_EQ(manager->indexOfItemAtPoint({120, 50}), kNotFound); // in the gap between cells
    EXPECT_EQ(manager->indexOfItemAtPoint({124, 50}), 1);
    EXPECT_EQ(manager->indexOfItemAtRow(1, 0), 3);
    EXPECT_EQ(manager->rectOfItemAtIndex(9), QRectF());

    // With a selection inset, the margin of a cell is not its content.
    struct Inset : gridtest::RecordingDelegate
    {
        // A 10 × 10 inset shrinks item 0's content to x 22–102 and y 10–90. (15, 5) hits the cell
        // but not its content, while (25, 15) hits both.
        QSizeF insetMarginForSelectingItemsInCollectionView(BCCollectionView *) override { return {10, 10}; }
    } inset;
    inset.cell = {100, 100};
    strip.grid->setDelegate(&inset);
    strip.grid->reloadDataWithItems(gridtest::numberedItems(4), {}, true);
    gridtest::settle(strip.grid);
    EXPECT_EQ(manager->indexOfItemAtPoint({15, 5}), 0);
    EXPECT_EQ(manager->indexOfItemContentRectAtPoint({15, 5}), kNotFound);
    EXPECT_EQ(manager->indexOfItemContentRectAtPoint({25, 15}), 0);
    // The original delegate is restored before `inset` goes out of scope, so the grid keeps no
    // pointer to it.
    strip.grid->setDelegate(&strip.delegate);
}

TEST(GridLayout, ANewRequestCancelsTheRunningOne)
{
    gridtest::Strip strip(500, 35);
    strip.grid->reloadDataWithItems(gridtest::numberedItems(3), {}, false);
    gridtest::settle(strip.grid);
    auto *manager = strip.grid->layoutManager();
    std::atomic<int> first {0}, second {0};
    // A long first layout, then a second request at once: only the second completes.
    strip.grid->reloadDataWithItems(gridtest::numberedItems(300000), {}, false, [&] { ++first; });
    strip.grid->reloadDataWithItems(gridtest::numberedItems(5), {}, false, [&] { ++second; });
    gridtest::settle(strip.grid);
    EXPECT_EQ(first.load(), 0);
    EXPECT_EQ(second.load(), 1);
    EXPECT_EQ(manager->itemLayouts().size(), 5u);
}

} // namespace
