/*
 * Checks keyboard and mouse selection in strip mode through the delegate's log. In the key table,
 * each case builds a fresh strip, anchors with simpleSelectItemAtIndex, clears the log and sends
 * one key. It then compares the single selected index and the ordered "invert" and "mark … from …"
 * lines. Further tests cover empty and shrunken grids, plain, shift and control clicks, a shift
 * press from an anchor whose widget was recycled, a drag that starts on empty space, and
 * type-select.
 */
#include "GridFixture.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using gridtest::Strip;

namespace {

struct KeyCase
{
    const char *name;
    int items;
    qint64 anchor;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    qint64 selected;
    QStringList marks; // "invert n" and "mark n from m" lines, in order
};

// At 102 high, a column holds 3 items, so column c holds items 3c to 3c + 2. Right from 1 lands on
// 4, and left from 2 in column 0 goes to 0. Page down moves 4 columns of 3: 1 + 12 = 13. Shift
// marks every item passed. Shift+page down instead inverts the anchor, 5, and marks 6 and 7 from
// it.
TEST(GridSelection, KeysMoveAndMarkInTheStrip)
{
    // A strip three cells high (3 per column) and 200 wide: four columns show.
    const KeyCase cases[] = {
        {"right steps a column", 8, 1, Qt::Key_Right, Qt::NoModifier, 4, {}},
        {"right near the end stops at the last", 8, 6, Qt::Key_Right, Qt::NoModifier, 7, {}},
        {"left steps a column back", 8, 4, Qt::Key_Left, Qt::NoModifier, 1, {}},
        {"left in the first column goes to 0", 8, 2, Qt::Key_Left, Qt::NoModifier, 0, {}},
        {"down steps one item", 8, 1, Qt::Key_Down, Qt::NoModifier, 2, {}},
        {"ctrl+down is down", 8, 1, Qt::Key_Down, Qt::ControlModifier, 2, {}},
        {"up at the start stays", 8, 0, Qt::Key_Up, Qt::NoModifier, 0, {}},
        {"page down steps 4 columns", 20, 1, Qt::Key_PageDown, Qt::NoModifier, 13, {}},
        {"page down past the end", 8, 1, Qt::Key_PageDown, Qt::NoModifier, 7, {}},
        {"end", 8, 1, Qt::Key_End, Qt::NoModifier, 7, {}},
        {"home", 8, 5, Qt::Key_Home, Qt::NoModifier, 0, {}},
        {"shift+right marks the column passed", 8, 1, Qt::Key_Right, Qt::ShiftModifier, 4,
            {"invert 1", "invert 2", "invert 3"}},
        {"shift+down on the last item inverts it and keeps it", 8, 7, Qt::Key_Down, Qt::ShiftModifier, 7,
            {"invert 7"}},
        {"shift+home marks back to the start", 8, 2, Qt::Key_Home, Qt::ShiftModifier, 0,
            {"invert 0", "invert 1", "invert 2"}},
        {"shift+page down inverts the first and marks the rest from it", 8, 5, Qt::Key_PageDown,
            Qt::ShiftModifier, 7, {"invert 5", "mark 6 from 5", "mark 7 from 5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Strip strip(200, 102);
        strip.load(c.items);
        // Every case depends on three cells per column, so the case is stopped if the strip fits
        // another count.
        ASSERT_EQ(strip.grid->maxNumberOfCellsPerColumn(), 3);
        strip.grid->simpleSelectItemAtIndex(c.anchor);
        strip.delegate.log.clear();
        QTest::keyClick(strip.grid, c.key, c.modifiers);
        EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {c.selected});
        // The filter keeps only the marking lines, dropping show, select and deselect entries.
        QStringList marks = strip.delegate.log.filter(QRegularExpression("^(invert|mark) "));
        EXPECT_EQ(marks, c.marks);
    }
}

TEST(GridSelection, MovementIsSafeOnEmptyAndShrunkenGrids)
{
    Strip strip(200, 35);
    strip.load(0);
    // Shifted movement keys on a grid with no items must leave the selection empty.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown})
        QTest::keyClick(strip.grid, key, Qt::ShiftModifier);
    EXPECT_TRUE(strip.grid->selectionIndexes().isEmpty());

    // The anchor (item 9) no longer exists after the list shrank to 5: movement starts from the
    // last item instead of running past the end.
    strip.load(10);
    strip.grid->simpleSelectItemAtIndex(9);
    // Reloading with 5 items leaves the anchor index 9 out of range.
    strip.load(5);
    strip.delegate.log.clear();
    QTest::keyClick(strip.grid, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(strip.delegate.log.filter("invert"), QStringList {"invert 4"});
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {4});
}

TEST(GridSelection, ClicksSelectAndMark)
{
    // Five cells centred in 500: x 137, 182, 227, 272, 317.
    Strip strip(500, 35);
    strip.load(5);
    // Cells start at x 137, so x = 137 + 45 × item + 20 lands 20 pixels inside the item. A
    // negative item clicks x 20, which is empty space.
    auto click = [&](int item, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        strip.delegate.log.clear();
        QTest::mouseClick(
            strip.grid, Qt::LeftButton, modifiers, QPoint(item < 0 ? 20 : 137 + 45 * item + 20, 17));
    };
    click(2);
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {2});
    click(-1); // empty space keeps the selection
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {2});
    // A shift-click from 2 to 4 inverts the anchor, marks 3 and 4 from it, and moves the selection
    // to 4 alone.
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(strip.delegate.log.filter(QRegularExpression("^(invert|mark) ")),
        (QStringList {"invert 2", "mark 3 from 2", "mark 4 from 2"}));
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {4});
    // A control-click only inverts item 1, and the selection stays on 4.
    click(1, Qt::ControlModifier);
    EXPECT_EQ(strip.delegate.log, QStringList {"invert 1"});
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {4});
}

TEST(GridSelection, ShiftClickFromARecycledAnchor)
{
    // The anchor's widget was put away after scrolling; its cell still anchors the range.
    Strip strip(200, 35);
    strip.load(100);
    strip.grid->simpleSelectItemAtIndex(1);
    strip.scrollTo(3000);
    ASSERT_EQ(strip.grid->viewControllerForItemAtIndex(1), nullptr);
    strip.delegate.log.clear();
    // Shift-pressing on item 70 from anchor 1 marks items 2 to 70, which is 69 marks. The press
    // location is reported as the anchor's centre, not the pointer.
    const int x = int(strip.grid->rectOfItemAtIndex(70).center().x());
    QTest::mousePress(strip.grid, Qt::LeftButton, Qt::ShiftModifier, QPoint(x, 17));
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {70});
    EXPECT_EQ(strip.grid->mouseDownLocation(), strip.grid->rectOfItemAtIndex(1).center());
    EXPECT_EQ(strip.delegate.entries("mark").size(), 69);
    QTest::mouseRelease(strip.grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, 17));
}

TEST(GridSelection, DraggingFromEmptySpaceSelectsUnderThePointer)
{
    Strip strip(500, 35);
    strip.load(5);
    strip.grid->simpleSelectItemAtIndex(0);
    strip.delegate.log.clear();
    // x 480 is past the last cell, which ends at 362, so the press starts on empty space.
    QTest::mousePress(strip.grid, Qt::LeftButton, Qt::NoModifier, QPoint(480, 5));
    QTest::mouseMove(strip.grid, QPoint(400, 20)); // still over empty space
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {0});
    QTest::mouseMove(strip.grid, QPoint(290, 20)); // reaches item 3
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {3});
    QTest::mouseMove(strip.grid, QPoint(200, 20)); // on to item 1
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {1});
    // Moving back over items already passed adds no further marks. The release ends the gesture,
    // so the marking origin is cleared, and the selection is the item under the pointer, 3.
    QTest::mouseMove(strip.grid, QPoint(300, 20)); // back: marks stay
    QTest::mouseRelease(strip.grid, Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
    EXPECT_EQ(strip.delegate.log.filter(QRegularExpression("^(invert|mark) ")),
        (QStringList {"invert 3", "mark 4 from 3", "mark 1 from 3", "mark 2 from 3"}));
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {3});
    EXPECT_EQ(strip.grid->mouseMarkingOriginIndex(), kNotFound);
}

TEST(GridSelection, TypedLettersGoToTheDelegateAndAreSwallowed)
{
    Strip strip(500, 35);
    strip.load(5);
    strip.grid->simpleSelectItemAtIndex(2);
    QTest::keyClick(strip.grid, Qt::Key_A);
    QTest::keyClick(strip.grid, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(strip.delegate.typed, "ab");
    // Moving the last key time one second earlier makes the next letter begin a new type-select
    // string, "c", rather than extend "ab". The expected "ab" shows that shift+B is delivered as
    // "b".
    strip.grid->selection().setLastPressedKeyTimeInterval(
        strip.grid->selection().lastPressedKeyTimeInterval() - 1.0);
    QTest::keyClick(strip.grid, Qt::Key_C);
    EXPECT_EQ(strip.delegate.typed, "c");
    // An alt-modified letter is not forwarded. Neither it nor the letters before it change the
    // selection.
    QTest::keyClick(strip.grid, Qt::Key_D, Qt::AltModifier); // not a type-select key
    EXPECT_EQ(strip.delegate.typed, "c");
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {2});
}

} // namespace
