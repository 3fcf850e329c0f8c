/*
 * Renders KV controls into images to check what they paint: the progress bar's fill, split view
 * dividers and an animation view's frames. One helper paints a widget onto a white image with its
 * children, so anything the widget leaves unpainted stays white. The progress test checks each
 * pixel of one row against the track and fill colours for a table of ranges and values. The
 * animation test builds solid-colour frames and watches the view's current frame while its window
 * is shown, hidden and shown again.
 */
#include "controls/KVAnimationView.h"
#include "controls/KVProgressIndicator.h"
#include "controls/KVSplitView.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QSplitterHandle>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

QImage rendered(QWidget &widget)
{
    QImage picture(widget.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // Only DrawChildren is passed, not DrawWindowBackground, so the image shows what the widget
    // paints itself.
    widget.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// The bar fills from its left edge in proportion to the value, never beyond its ends, and an empty
// or reversed range fills nothing.
TEST(ProgressIndicator, FillsTheLeadingPartOfTheTrack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double min, max, value;
        int filledPixels; // of 200
    };
    // The fill is (value - min) / (max - min) of 200 pixels: 37.5 % gives 75, 4 of 10 gives 80,
    // and 0.0001 % gives 0.0002 pixels, which fills none. Values outside the range are clamped,
    // and an empty, reversed or NaN range fills nothing.
    const Case cases[] = {
        {0, 100, 50, 100},
        {0, 100, 37.5, 75},
        {0, 100, 0.0001, 0},
        {0, 100, 100, 200},
        {0, 100, 250, 200},
        {0, 100, 0, 0},
        {0, 100, -20, 0},
        {0, 10, 4, 80},
        {10, 20, 15, 100}, // the fill counts from the lower bound
        {5, 5, 5, 0},
        {20, 10, 15, 0},
        {0, 100, nan, 0},
    };
    KVProgressIndicator bar;
    bar.resize(200, 6);
    const QColor track = bar.backgroundColor();
    const QColor blue = bar.progressColor();
    EXPECT_EQ(track, QColor(51, 51, 51));
    EXPECT_EQ(blue, QColor(31, 139, 245));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.value);
        bar.setMinValue(c.min);
        bar.setMaxValue(c.max);
        bar.setDoubleValue(c.value);
        const QImage picture = rendered(bar);
        int filled = 0;
        // Every pixel of the middle row must be exactly the fill or the track colour, so the bar
        // may not blend colours at the boundary or leave any white.
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, 3);
            if (colour == blue)
                ++filled;
            else
                ASSERT_EQ(colour, track) << x;
        }
        EXPECT_EQ(filled, c.filledPixels);
    }
}

TEST(SplitView, DividersCanBeFixedAndAreDark)
{
    KVSplitView split(Qt::Vertical);
    split.addWidget(new QLabel(QStringLiteral("top")));
    split.setDividersFixed(true);
    // The fixed setting, made while only one pane exists, must still apply to the divider created
    // by this later pane.
    split.addWidget(new QLabel(QStringLiteral("bottom"))); // a pane added later gets a fixed divider too
    split.resize(100, 200);
    split.show();
    ASSERT_EQ(split.count(), 2);
    // Handle 0 precedes the first pane and is not shown, so the visible divider is handle 1.
    QSplitterHandle *divider = split.handle(1);
    EXPECT_FALSE(divider->isEnabled());

    const int before = split.sizes().first();
    const QPoint centre = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseMove(divider, centre + QPoint(0, 40));
    QTest::mouseRelease(divider, Qt::LeftButton, Qt::NoModifier, centre + QPoint(0, 40));
    // A drag of 40 points on the disabled divider leaves the first pane's size unchanged.
    EXPECT_EQ(split.sizes().first(), before);

    // A 1-point-high divider is sampled on its one row.
    divider->resize(20, 1);
    EXPECT_EQ(rendered(*divider).pixelColor(10, 0), KVSplitView::dividerColor());
    EXPECT_EQ(KVSplitView::dividerColor(), QColor(20, 20, 20));

    split.setDividersFixed(false);
    EXPECT_TRUE(divider->isEnabled());
}

KVImageExtras::AnimationFrames colouredFrames(const QList<QColor> &colours, double frameTime)
{
    KVImageExtras::AnimationFrames animation;
    for (const QColor &colour : colours) {
        QImage frame(8, 4, QImage::Format_ARGB32);
        frame.fill(colour);
        animation.frames << frame;
    }
    // The duration is the frame time times the frame count: 0.03 × 3 = 0.09 s, which the view
    // turns back into a 30 ms interval.
    animation.duration = frameTime * colours.size();
    return animation;
}

// Frames follow each other at the fixed frame time, start over after the last, and stop while the
// view is hidden.
TEST(AnimationView, PlaysItsFramesInALoopWhileShown)
{
    QWidget window;
    window.resize(80, 40);
    auto *view = new KVAnimationView(&window);
    view->resize(80, 40);
    view->setAnimation(colouredFrames({Qt::red, Qt::green, Qt::blue}, 0.03));
    EXPECT_EQ(view->frameInterval(), 30);
    EXPECT_FALSE(view->isPlaying()); // not shown yet
    window.show();
    EXPECT_TRUE(view->isPlaying());

    QList<int> seen {view->currentFrame()};
    // Only changes of the current frame are recorded, until five distinct steps are seen or 3
    // seconds pass.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            if (seen.last() != view->currentFrame())
                seen << view->currentFrame();
            return seen.size() >= 5;
        },
        3000));
    // Frame 0 following frame 2 shows that playback starts over after the last frame.
    EXPECT_EQ(seen.mid(0, 5), (QList<int> {0, 1, 2, 0, 1}));
    // A frame drawn whole, fitted to the view and centred: 8 × 4 fills 80 × 40.
    const QColor shown = rendered(*view).pixelColor(40, 20);
    EXPECT_EQ(shown, QColor(QList<QColor> {Qt::red, Qt::green, Qt::blue}.at(view->currentFrame())));

    window.hide();
    EXPECT_FALSE(view->isPlaying());
    window.show();
    EXPECT_TRUE(view->isPlaying());

    // An empty animation clears the frames and stops playback even though the view is still shown.
    view->setAnimation({});
    EXPECT_FALSE(view->hasAnimation());
    EXPECT_FALSE(view->isPlaying());
}

} // namespace
