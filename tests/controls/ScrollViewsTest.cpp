/*
 * Checks the overlay scrollers, the scroll view that places them over its content, and the fading
 * scroll view whose edge gradient follows a delegate. Scroller tests paint onto white images and
 * sample single rows or columns, so only pixels the knob covers differ from white. The fading view
 * keeps a list of four gradient colours whose first entry follows the delegate's leading answer
 * and last the trailing one, and counts how often the list changes. The last test renders a white
 * strip over a dark background to see the faded edge blend into it.
 */
#include "controls/KVFadingScrollView.h"
#include "controls/KVFadingScrollViewDelegate.h"
#include "controls/KVScrollView.h"
#include "controls/KVScroller.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(Scrollers, DrawOnlyAnUprightKnob)
{
    KVScroller upright(Qt::Vertical);
    upright.resize(10, 200);
    upright.setRange(0, 100);
    // A page step ten times the range makes the knob nearly as long as the scroller.
    upright.setPageStep(1000); // the knob runs nearly the whole length
    QImage picture(upright.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    upright.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // A capsule 5 points wide, 3 points in from the left side.
    const int y = 100;
    EXPECT_EQ(QColor(picture.pixel(2, y)), QColor(Qt::white));
    for (int x = 3; x <= 7; ++x)
        EXPECT_LT(QColor(picture.pixel(x, y)).red(), 50) << x; // 17 at 90 % over white
    EXPECT_EQ(QColor(picture.pixel(8, y)), QColor(Qt::white));

    // The horizontal scroller keeps its default page step, and no pixel of its middle row may
    // differ from white.
    KVScroller flat(Qt::Horizontal);
    flat.resize(40, 10);
    flat.setRange(0, 100);
    QImage flatPicture(flat.size(), QImage::Format_ARGB32);
    flatPicture.fill(Qt::white);
    flat.render(&flatPicture, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(QColor(flatPicture.pixel(x, 5)), QColor(Qt::white)) << x;

    // A 4-point-wide rectangle cannot hold the 5-point capsule, so no path is made.
    EXPECT_TRUE(KVScroller::knobPath(QRectF(0, 0, 4, 50)).isEmpty()); // too narrow for a knob
}

TEST(Scrollers, ScrollViewPutsScrollersOverItsContent)
{
    // The default constructor makes only a vertical scroller; the two flags in the next view ask
    // for both.
    KVScrollView verticalOnly;
    EXPECT_NE(verticalOnly.verticalScroller(), nullptr);
    EXPECT_EQ(verticalOnly.horizontalScroller(), nullptr);

    KVScrollView both(nullptr, true, true);
    auto *content = new QLabel;
    content->setFixedSize(600, 900);
    both.setWidget(content);
    both.resize(200, 300);
    both.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(both.viewport()->geometry(), QRect(0, 0, 200, 300)); // no room kept for the bars
    // The vertical scroller is 11 points thick and lies over the viewport's right edge, from x 189
    // to 199.
    EXPECT_EQ(both.verticalScroller()->geometry(), QRect(189, 0, 11, 300));
    EXPECT_EQ(both.horizontalScroller()->geometry().height(), KVScroller::smallThickness);
    both.verticalScroller()->setValue(250);
    // Moving the scroller moves the view's own vertical scroll bar to the same value.
    EXPECT_EQ(both.verticalScrollBar()->value(), 250);
}

// A delegate that returns fixed answers, so each step can choose which edge fades.
struct Fade : KVFadingScrollViewDelegate
{
    bool leading = false, trailing = false;
    bool shouldFadeLeadingEdge() override { return leading; }
    bool shouldFadeTrailingEdge() override { return trailing; }
};

TEST(Scrollers, FadingEdgesFollowTheDelegate)
{
    KVFadingScrollView view;
    const QColor clear = view.transparentColor(), opaque = view.opaqueColor();
    EXPECT_FALSE(view.hasGradient());
    // A first update with no delegate keeps all four stops opaque.
    view.updateMask(); // first layout: no delegate, so neither edge fades
    EXPECT_EQ(view.gradientColors(), (QList<QColor> {opaque, opaque, opaque, opaque}));

    Fade fade;
    view.setFadeDelegate(&fade);
    const struct
    {
        bool leading, trailing;
        QList<QColor> colors;
        int changes;
    } steps[] = {
        {false, true, {opaque, opaque, opaque, clear}, 1},
        {false, true, {opaque, opaque, opaque, clear}, 0}, // unchanged answers change nothing
        {true, true, {clear, opaque, opaque, clear}, 1},
        {true, false, {clear, opaque, opaque, opaque}, 1}, // only the last stop changes
    };
    for (const auto &step : steps) {
        fade.leading = step.leading;
        fade.trailing = step.trailing;
        // The change counter shows whether updateGradients replaced the colour list or left it
        // alone.
        const int before = view.gradientChangeCount();
        view.updateGradients();
        EXPECT_EQ(view.gradientColors(), step.colors);
        EXPECT_EQ(view.gradientChangeCount() - before, step.changes);
    }
    // The list has four entries, indices 0..3, so replacing entry 4 yields no list.
    EXPECT_EQ(view.colorsArrayByReplacingObjectAtIndex(4, clear), std::nullopt);
}

TEST(Scrollers, FadedEdgeRunsIntoTheBackground)
{
    KVFadingScrollView view;
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, QColor(41, 41, 41));
    view.setPalette(palette);
    auto *content = new QLabel;
    content->setAutoFillBackground(true);
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    content->setFixedSize(1000, 35);
    view.setWidget(content);
    // With the horizontal scroll bar off, nothing covers row 17 of the 35-point-high view.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Fade fade;
    fade.trailing = true;
    view.setFadeDelegate(&fade);
    view.resize(200, 35);
    view.show();
    QCoreApplication::processEvents();
    const QImage picture = view.grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(2, 17)), QColor(Qt::white)); // leading edge not faded
    EXPECT_EQ(QColor(picture.pixel(100, 17)), QColor(Qt::white));
    // The background is grey 41, so a red value under 60 at the last column means the white
    // content has nearly faded out.
    EXPECT_LT(QColor(picture.pixel(199, 17)).red(), 60); // trailing edge nearly background
    // Six points in from the trailing edge the fade is only partway, so red lies strictly between
    // the background and white.
    const int middle = QColor(picture.pixel(193, 17)).red();
    EXPECT_GT(middle, 60);
    EXPECT_LT(middle, 250);
}

} // namespace
