/*
 * Drives a BCCollectionViewTCX strip with synthetic right-button presses and wheel events, and
 * checks its width for several item counts. The tests cover two menu behaviours. By default a
 * right press asks the delegate for a menu at once. With right-button marking turned on, the press
 * marks and selects first, and the menu comes only after a hold. The checks read the delegate's
 * menu counters and the scroll area's horizontal bar.
 */
#include "GridFixture.h"
#include "support/TestSupport.h"

#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using gridtest::Strip;

namespace {

// The event is delivered with sendEvent, so the scroll has happened by the time the call returns
// and no settling is needed. `angle` is the notch delta, and `pixels` is the touchpad delta.
void wheel(QWidget *target, QPoint angle, QPoint pixels = {})
{
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), pixels, angle, Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

TEST(EditorGrid, RightPressAsksForTheMenuAtOnce)
{
    Strip strip(500, 35);
    strip.load(5);
    // Five 45-wide cells centred in 500 start at 137, so item 2 spans 227 to 272, and x 230 falls
    // inside it.
    QTest::mousePress(strip.grid, Qt::RightButton, Qt::NoModifier, QPoint(230, 17)); // item 2
    EXPECT_EQ(strip.delegate.menus, 1);
    EXPECT_EQ(strip.delegate.menuIndex, 2);
    EXPECT_FALSE(strip.grid->isPopupMenuTimerPending());
    // The menu ended the gesture: nothing stays pinned.
    EXPECT_EQ(strip.grid->mouseMarkingOriginIndex(), kNotFound);
    QTest::mouseRelease(strip.grid, Qt::RightButton, Qt::NoModifier, QPoint(230, 17));

    // At x 20 no cell is hit, so the delegate receives -1 instead of an item index.
    QTest::mouseClick(strip.grid, Qt::RightButton, Qt::NoModifier, QPoint(20, 17)); // empty space
    EXPECT_EQ(strip.delegate.menuIndex, -1);
}

TEST(EditorGrid, RightButtonMarkingOpensTheMenuAfterAHold)
{
    Strip strip(500, 35);
    strip.load(5);
    strip.grid->setItemMarkingWithRightMouseButton(true);

    QTest::mousePress(strip.grid, Qt::RightButton, Qt::NoModifier, QPoint(230, 17));
    EXPECT_TRUE(strip.grid->isPopupMenuTimerPending());
    EXPECT_EQ(strip.grid->selectionIndexes(), IndexSet {2}); // marks and selects like a left press
    QTest::mouseRelease(strip.grid, Qt::RightButton, Qt::NoModifier, QPoint(230, 17));
    EXPECT_FALSE(strip.grid->isPopupMenuTimerPending()); // released early: no menu will come
    EXPECT_EQ(strip.delegate.menus, 0);

    // x 275 falls in item 3 (272 to 317). The menu is requested only when the hold timer fires.
    QTest::mousePress(strip.grid, Qt::RightButton, Qt::NoModifier, QPoint(275, 17));
    EXPECT_TRUE(strip.grid->isPopupMenuTimerPending());
    EXPECT_EQ(strip.delegate.menus, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return strip.delegate.menus == 1; }));
    EXPECT_EQ(strip.delegate.menuIndex, 3);
}

TEST(EditorGrid, AnyWheelMotionScrollsTheStripSideways)
{
    Strip strip(200, 35);
    strip.load(100);
    QScrollBar *bar = strip.area->horizontalScrollBar();
    strip.scrollTo(1000);
    // A notch delta of -120 moves the bar 100 to the right: 1000 becomes 1100. Two notches up then
    // bring it to 900.
    wheel(strip.grid, {0, -120}); // one notch down: ten lines to the right
    EXPECT_EQ(bar->value(), 1100);
    wheel(strip.grid, {0, 120});
    wheel(strip.grid, {0, 120});
    EXPECT_EQ(bar->value(), 900);
    // With an x delta of -120 and a y delta of 30, the x axis wins and scrolls right by 100, from
    // 900 to 1000.
    wheel(strip.grid, {-120, 30}); // the larger axis counts
    EXPECT_EQ(bar->value(), 1000);
    wheel(strip.grid, {}, {0, -7}); // a touchpad follows its pixels
    EXPECT_EQ(bar->value(), 1007);
}

TEST(EditorGrid, FrameFitsTheStrip)
{
    const struct
    {
        int items;
        // The strip grows to 2 + count × 45 + 2 only when that exceeds the viewport. Thirty items
        // give 1354, while 0 or 3 items keep the width at 300. Asking for the rect of index
        // `items`, one past the last item, gives an empty rect.
        int width;
    } cases[] = {{0, 300}, {3, 300}, {30, 2 + 30 * 45 + 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        Strip strip(300, 35);
        strip.load(c.items);
        EXPECT_EQ(strip.grid->size(), QSize(c.width, 35));
        EXPECT_EQ(strip.grid->rectForViewControllerAtIndex(c.items), QRectF());
    }
}

} // namespace
