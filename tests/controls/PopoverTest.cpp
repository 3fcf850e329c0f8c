/*
 * Tests the popover's geometry helpers as pure functions, then shows an RBLPopover over a real
 * window to check placement, dismissal, focus, compositing and cleanup. The geometry cases trace
 * one content size of 200 × 100 with the default 35 × 17 arrow through background sizing, side
 * choice, arrow base clamping and the outline path. The fixture builds a window with an anchor
 * button and a second button that counts its clicks, then a popover that shows without animation,
 * takes key focus and counts will-show calls. Each window test drives the popover only through
 * showRelativeToRect, key and mouse clicks, and close or destruction.
 */
#include "controls/RBLPopover.h"
#include "controls/RBLPopoverGeometry.h"
#include "platform/WindowCompositing.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace RBLPopoverGeometry;
// Width 35 is the arrow's base along the edge and 17 its depth out of the background, as the sizes
// below show.
const QSizeF defaultArrow(35, 17);

TEST(PopoverGeometry, SizesTheBackgroundAndPlacesTheContentPerEdge)
{
    struct Case
    {
        unsigned edge;
        QSizeF size;
        QRectF content; // inside a background of that size at the origin
        Edge arrow;
    };
    // The background grows by the arrow depth along the popover's axis and by a 1-point border on
    // each side: 200 + 17 + 2 = 219 and 100 + 2 = 102. The content shifts by 1 + 17 = 18 only when
    // the arrow sits on its min side.
    const Case cases[] = {
        {minX, {219, 102}, {1, 1, 200, 100}, maxX},
        {maxX, {219, 102}, {18, 1, 200, 100}, minX},
        {minY, {202, 119}, {1, 1, 200, 100}, maxY},
        {maxY, {202, 119}, {1, 18, 200, 100}, minY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edge);
        const QSizeF size = sizeForBackgroundViewWithContentSize({200, 100}, c.edge, defaultArrow);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(
            contentViewFrameForBackgroundFrame(QRectF(QPointF(), size), c.edge, defaultArrow), c.content);
        EXPECT_EQ(arrowEdgeForPopoverEdge(c.edge), c.arrow);
    }
    // An edge value outside the four named edges is expected to fall back to minY.
    EXPECT_EQ(arrowEdgeForPopoverEdge(7), minY);
}

TEST(PopoverGeometry, ChoosesTheSideWhereItFits)
{
    const QRectF screen(0, 0, 1000, 800);
    const QPointF centre(0.5, 0.5);
    // Above an anchor (y-up): the bottom lies on the anchor's top, centred along it.
    Placement above = place({100, 300, 41, 20}, {200, 100}, maxY, centre, defaultArrow, screen);
    EXPECT_EQ(above.edge, maxY);
    // x = 100 + floor(-79.5) = 20 and y = 300 + 20 = 320, the anchor's top in y-up coordinates;
    // the size is 202 × 119 as in the sizing cases.
    EXPECT_EQ(above.frame, QRectF(100 + std::floor((41 - 200) * 0.5), 320, 202, 119));

    struct Case
    {
        const char *name;
        QRectF anchor;
        Edge preferred;
        Edge chosen;
    };
    // The screen is 1000 × 800, so a 219-wide frame does not fit right of an anchor ending at 980,
    // and a 119-high frame does not fit below an anchor starting at 30.
    const Case cases[] = {
        {"right side fits", {400, 400, 20, 20}, maxX, maxX},
        {"near the right edge: opens on the left", {960, 400, 20, 20}, maxX, minX},
        {"near the left edge: opens on the right", {10, 400, 20, 20}, minX, maxX},
        {"near the bottom: opens above", {400, 30, 20, 20}, minY, maxY},
        {"near the top: opens below", {400, 760, 20, 20}, maxY, minY},
        {"below fits", {400, 400, 20, 20}, minY, minY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Placement placement = place(c.anchor, {200, 100}, c.preferred, centre, defaultArrow, screen);
        EXPECT_EQ(placement.edge, c.chosen);
        EXPECT_TRUE(screen.contains(placement.frame));
    }
    // These pin the order in which sides are tried after the preferred one fails, starting from
    // the opposite side.
    EXPECT_EQ(nextEdge(maxX, maxX), minX);
    EXPECT_EQ(nextEdge(minX, maxX), maxY);
    EXPECT_EQ(nextEdge(minY, maxY), maxX);

    // Too big for any side: pushed inside, the right and top limits winning.
    const Placement pushed = place({400, 400, 20, 20}, {1200, 100}, maxY, centre, defaultArrow, screen);
    EXPECT_EQ(pushed.edge, maxY);
    // The 1200-wide frame is wider than the screen, so only its right side can be held at the
    // screen's right edge.
    EXPECT_EQ(pushed.frame.right(), 1000);
}

TEST(PopoverGeometry, KeepsTheArrowBaseFourPointsFromTheCorners)
{
    const QRectF content(1, 1, 200, 100); // a popover on the min x side: arrow on its right
    // The arrow lies along the content's y range 1..101; the anchor's centre is 50, so the base
    // starts at floor(50 - 17.5) = 32.
    const ArrowBase centred = arrowBase(maxX, content, {210, 40, 20, 20}, 35);
    EXPECT_EQ(centred.from, std::floor(50 - 17.5));
    // An anchor above the content would put the base at -13, so it is clamped to 4 and ends at 4 +
    // 35 = 39.
    const ArrowBase low = arrowBase(maxX, content, {210, -30, 20, 20}, 35);
    EXPECT_EQ(low.from, 4);
    EXPECT_EQ(low.to, 39);
    const ArrowBase high = arrowBase(maxX, content, {210, 300, 20, 20}, 35);
    EXPECT_EQ(high.to, 101 - 4);
    // On a horizontal edge the base runs along x, where the content ends at 201; a 26-wide base is
    // clamped to end at 197.
    const ArrowBase right = arrowBase(minY, content, {500, -20, 20, 20}, 26);
    EXPECT_EQ(right.to, 201 - 4);

    // The arrow points right, beyond the rounded rectangle.
    const QPainterPath path = popoverPath(minX, {0, 0, 219, 102}, {230, 40, 20, 20}, defaultArrow);
    // Point 210 lies right of the content (which ends at 201) but inside the arrow, whose base
    // spans y 32..67; y 10 is outside the arrow's span there.
    EXPECT_TRUE(path.contains(QPointF(210, 50)));
    EXPECT_FALSE(path.contains(QPointF(210, 10)));
}

class PopoverWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        anchor = new QPushButton(QStringLiteral("+"), &window);
        anchor->setGeometry(20, 20, 30, 22);
        other = new QPushButton(QStringLiteral("other"), &window);
        other->setGeometry(400, 300, 80, 22);
        // The counter lets the dismissal tests check that a press which closes the popover still
        // reaches the widget under it.
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        window.show();
        // The popover takes a heap content widget built fresh for each test; the last test shows
        // that destroying the popover also destroys it.
        popover = std::make_unique<RBLPopover>(makeContent());
        // With animation off, showing and closing take effect before the call returns, so the
        // checks can follow immediately.
        popover->animates = false;
        popover->canBecomeKey = true;
        popover->behavior = RBLPopover::transient;
        popover->willShowBlock = [this](RBLPopover *) { ++willShows; };
    }
    static QWidget *makeContent()
    {
        auto *content = new QWidget;
        content->resize(150, 80);
        return content;
    }

    QWidget window;
    QPushButton *anchor = nullptr;
    QPushButton *other = nullptr;
    std::unique_ptr<RBLPopover> popover;
    int otherClicks = 0;
    int willShows = 0;
};

TEST_F(PopoverWindow, OpensBelowItsAnchorPointingAtIt)
{
    popover->showRelativeToRect(QRectF(), anchor, minY);
    ASSERT_TRUE(popover->isShown());
    RBLPopoverBackgroundView *background = popover->backgroundView();
    // QRect::bottom() is top + height - 1, so the background starts on the first row below the
    // anchor, 42.
    EXPECT_EQ(background->geometry().top(), anchor->geometry().bottom() + 1);
    // 150 + 2 border wide and 80 + 17 arrow + 2 border high.
    EXPECT_EQ(background->size(), QSize(152, 80 + 17 + 2));
    EXPECT_EQ(popover->contentViewController()->geometry(), QRect(1, 18, 150, 80));
    // The arrow's tip touches the anchor's bottom edge, below the anchor's middle.
    const QPainterPath shape = background->shapePath();
    // The point is the anchor's centre column mapped into the background, half a point in and 2.5
    // points down, which lies within the arrow's tip for a popover opening below.
    const QPointF tipArea = QPointF(anchor->geometry().center().x() + 0.5 - background->x(), 2.5);
    EXPECT_TRUE(shape.contains(tipArea));

    // Showing again on the same side only moves it.
    popover->showRelativeToRect(QRectF(), anchor, minY);
    // A second show on the same edge moves the shown popover and does not call the will-show block
    // again.
    EXPECT_EQ(willShows, 1);
}

TEST_F(PopoverWindow, ClosesOnEscapeAndOnAPressOutsideThatStillArrives)
{
    popover->showRelativeToRect(QRectF(), anchor, minY);
    QTest::keyClick(popover->backgroundView(), Qt::Key_Escape);
    EXPECT_FALSE(popover->isShown());

    popover->showRelativeToRect(QRectF(), anchor, minY);
    // A press inside the content is not outside, so the popover stays.
    QTest::mouseClick(popover->contentViewController(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(popover->isShown());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(popover->isShown());
    // The popover closes on the outside press, and the press still reaches the other button once.
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(PopoverWindow, ClosingGivesTheFocusBackInsteadOfToTheNextControl)
{
    QApplication::setActiveWindow(&window);
    // Sets the focus before showing (or clears it), shows, checks that the popover's background
    // took the focus, closes with Escape and returns where the focus ended up.
    const auto closeAfterShowingFrom = [this](QWidget *focused) {
        if (focused)
            focused->setFocus();
        else if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();
        popover->showRelativeToRect(QRectF(), anchor, minY);
        EXPECT_TRUE(popover->backgroundView()->hasFocus());
        QTest::keyClick(popover->backgroundView(), Qt::Key_Escape);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(closeAfterShowingFrom(other), other);
    // With nothing focused before showing, closing leaves nothing focused instead of passing the
    // focus on.
    EXPECT_EQ(closeAfterShowingFrom(nullptr), nullptr);
}

TEST_F(PopoverWindow, SemitransientClosesOnlyForItsOwnWindow)
{
    popover->behavior = RBLPopover::semitransient;
    popover->showRelativeToRect(QRectF(), anchor, minY);
    QWidget panel; // another window of the application, like the colour panel
    panel.resize(100, 100);
    panel.show();
    // A press in a different top-level window leaves a semitransient popover open, while a press
    // in the popover's own window closes it.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(popover->isShown());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(popover->isShown());
}

TEST_F(PopoverWindow, ATranslucentFillLetsTheControlsUnderItShowOnlyWhereWindowsAreComposed)
{
    // A red control under the popover's content; the content itself draws nothing.
    auto *under = new QWidget(&window);
    under->setGeometry(0, 40, 300, 200);
    QPalette red = under->palette();
    red.setColor(QPalette::Window, Qt::red);
    under->setPalette(red);
    under->setAutoFillBackground(true);
    under->show();
    // A 90 % white fill lets about a tenth of whatever lies beneath it show through.
    popover->setFillColor(QColor::fromRgbF(1, 1, 1, 0.9));

    struct Case
    {
        std::optional<bool> composed;
        bool redShows;
    };
    // Without an answer the offscreen platform counts as a desktop without a compositor.
    for (const Case c : {Case {std::nullopt, false}, Case {false, false}, Case {true, true}}) {
        SCOPED_TRACE(c.composed ? int(*c.composed) : -1);
        platform::windowCompositing::setActiveForTesting(c.composed);
        popover->showRelativeToRect(QRectF(), anchor, minY);
        ASSERT_TRUE(popover->isShown());
        QWidget *content = popover->contentViewController();
        const QPoint middle = content->mapTo(&window, content->rect().center());
        ASSERT_TRUE(under->geometry().contains(middle));
        // Layouts and paints must settle before the window is grabbed, or the grab can miss the
        // popover.
        ASSERT_TRUE(testsupport::settleLayouts());
        const QColor shown = window.grab().toImage().pixelColor(middle);
        // White over red keeps green at 255, so any blend with the red below pulls green under
        // 250.
        EXPECT_EQ(shown.green() < 250, c.redShows) << qPrintable(shown.name());
        if (!c.redShows)
            EXPECT_EQ(shown, QColor(Qt::white));
        popover->close();
    }
    // Resetting the override keeps the forced answer from leaking into later tests.
    platform::windowCompositing::setActiveForTesting(std::nullopt);
}

TEST_F(PopoverWindow, LeavesNothingBehindAndNeedsContentToShow)
{
    // A popover without content refuses to show.
    RBLPopover empty;
    empty.showRelativeToRect(QRectF(), anchor, minY);
    EXPECT_FALSE(empty.isShown());

    popover->showRelativeToRect(QRectF(), anchor, minY);
    QPointer<QWidget> content = popover->contentViewController();
    popover.reset();
    EXPECT_TRUE(content.isNull());
    QTest::mouseClick(other, Qt::LeftButton); // no filter of a dead popover runs
    EXPECT_EQ(otherClicks, 1);
}

} // namespace
