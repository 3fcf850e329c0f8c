/*
 * Drives KVPreviewView through its public calls and synthetic mouse and key events. These tests
 * cover fitting the photo into the view, selection bookkeeping across inserts and removals, the
 * click notifications, drags, arrow keys and the rotation handle. They also cover partial
 * repaints, in-place text editing with its length limit, panel changes reaching the editor, and
 * the date a stamp shows for the current photo. Clicks subscribes to the canvas's three click
 * notifications on the default notification center for as long as it lives, keeping them in order
 * of posting. Most tests show a 1200 × 900 photo in a 400 × 340 view: frame (0, 20, 400, 300),
 * three pixels a point.
 */
#include "CanvasFixture.h"

#include "controls/KVBeep.h"
#include "editor/KVImage.h"
#include "editor/KVScript.h"
#include "editor/KVText.h"
#include "editor/KVTextView.h"
#include "editor/KVToolTipView.h"
#include "engine/WatermarkText.h"
#include "model/WatermarkGeometry.h"
#include "platform/DateStyleFormatter.h"
#include "platform/NotificationCenter.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace editortest;

namespace {

// Records the canvas's click notifications.
struct Clicks
{
    explicit Clicks(const KVPreviewView &canvas)
    {
        // Only notifications posted with this canvas as their sender are observed.
        for (const KVNotification name : {KVNotification::userDidClickOnGraphic,
                 KVNotification::userDidClickOnBackground, KVNotification::userDidClickOnScriptWatermark}) {
            tokens.push_back(
                platform::NotificationCenter::defaultCenter().addObserver(rawValue(name), &canvas,
                    [this](const platform::Notification &notification) { posted.append(notification); }));
        }
    }
    ~Clicks()
    {
        for (const auto token : tokens)
            platform::NotificationCenter::defaultCenter().removeObserver(token);
    }
    QStringList names() const
    {
        QStringList result;
        for (const platform::Notification &notification : posted)
            result.append(notification.name);
        return result;
    }
    QList<platform::Notification> posted;
    std::vector<platform::NotificationCenter::Token> tokens;
};

} // namespace

TEST(PreviewCanvas, FitsThePhotoIntoTheView)
{
    const struct
    {
        const char *name;
        QSize view;
        QSize photo;
        QRectF frame;
        double scale;
    } cases[] = {
        {"large photo, width limits", {800, 700}, {4000, 3000}, {0, 50, 800, 600}, 5.0},
        {"small photo at pixel size, centred", {800, 700}, {300, 200}, {250, 250, 300, 200}, 1.0},
        {"tall photo, height limits", {800, 700}, {1000, 2000}, {225, 0, 350, 700}, 2000.0 / 700},
        {"rounded height first too tall: width steps down", {100, 50}, {1000, 506}, {0.5, 0, 99, 50}, 10.12},
    };
    // A 4000 × 3000 photo in 800 × 700 is width-limited to 800 × 600 at y 50, scale 5. A 300 × 200
    // photo is not enlarged; it is centred at (800 − 300)/2 = 250 and (700 − 200)/2 = 250. A 1000
    // × 506 photo in 100 × 50 would be 50.6, rounding to 51 points tall, too tall at full width.
    // The width steps to 99, x becomes (100 − 99)/2 = 0.5, and the scale is 506/50 = 10.12.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KVPreviewView canvas;
        showGreyPhoto(canvas, c.view, c.photo);
        EXPECT_EQ(canvas.backgroundRect(), c.frame);
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-9);
    }
}

TEST(PreviewCanvas, PlaceholderCountsAtItsSizeInPoints)
{
    KVPreviewView canvas;
    canvas.resize(1600, 1000);
    canvas.showPlaceholder(false);
    const QImage placeholder = KVPreviewView::placeholderImage();
    // The placeholder is measured at its device-independent size, so it maps one to one onto
    // points whatever its pixel ratio.
    EXPECT_EQ(canvas.backgroundImageSize(), placeholder.deviceIndependentSize());
    EXPECT_TRUE(canvas.isBackgroundImageTemplate());
    EXPECT_NEAR(canvas.scaleFactor(), 1.0, 1e-9);
}

TEST(PreviewCanvas, SelectionStaysOnItsGraphicAcrossInsertsAndRemovals)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    canvas.addGraphicFor(textMark(QStringLiteral("a")), 0, true);
    canvas.addGraphicFor(textMark(QStringLiteral("b")), 0, false);
    // "b" goes in at 0 without selection, pushing the selected "a" from 0 to 1.
    EXPECT_EQ(canvas.selectionIndexes(), QList<qsizetype> {1});
    canvas.addGraphicFor(textMark(QStringLiteral("c")), 2, false); // behind the selected one
    EXPECT_EQ(canvas.selectionIndexes(), QList<qsizetype> {1});
    // Index 7 is past the end of three graphics, so nothing is added and the count stays 3.
    canvas.addGraphicFor(textMark(QStringLiteral("d")), 7, true); // outside: nothing
    EXPECT_EQ(canvas.graphicCount(), 3);
    // Removing "b" in front moves the selected "a" from 1 to 0.
    canvas.removeGraphicAt(0); // in front of the selected one
    EXPECT_EQ(canvas.selectionIndexes(), QList<qsizetype> {0});
    EXPECT_EQ(static_cast<KVText *>(canvas.graphicAt(0))->contents(), QStringLiteral("a"));
    // Index 5 does not exist and is ignored. Removing 0 then takes the selected "a", which empties
    // the selection and leaves only "c".
    canvas.removeGraphicAt(5);
    canvas.removeGraphicAt(0);
    EXPECT_TRUE(canvas.selectionIndexes().isEmpty());
    EXPECT_EQ(canvas.graphicCount(), 1);
}

TEST(PreviewCanvas, NewGraphicsStepAwayFromTheCentre)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    canvas.addGraphicFor(textMark(), 0, true);
    auto second = textMark();
    second->setRelativePosition(std::nullopt);
    canvas.addGraphicFor(second, 0, true);
    // The first mark sits at the centre (0.5, 0.5), so the one without a position is put a
    // hundredth further on each axis.
    EXPECT_EQ(second->relativePosition(), QPointF(0.51, 0.51));
}

TEST(PreviewCanvas, ClicksSelectAndTellTheEditor)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    canvas.addGraphicFor(scriptMark(), 0, false);
    canvas.addGraphicFor(textMark(), 0, false); // on top, centred
    Clicks clicks(canvas);
    // The text, added last at index 0, lies on top of the script at index 1.
    const QPointF centre = canvas.graphicAt(0)->bounds().center();

    // A drag that ends where it starts acts as a click.
    drag(canvas, centre, centre);
    EXPECT_EQ(canvas.selectionIndexes(), QList<qsizetype> {0});
    drag(canvas, {20, 40}, {20, 40}); // on the photo, where only the script lies
    EXPECT_EQ(canvas.selectionIndexes(), QList<qsizetype> {1});
    drag(canvas, {20, 5}, {20, 5}); // above the photo's frame
    EXPECT_TRUE(canvas.selectionIndexes().isEmpty());
    // The click on the script posts a graphic click, which carries index 1, followed by a script
    // click. The click above the frame posts a background click.
    EXPECT_EQ(clicks.names(),
        QStringList({"userDidClickOnGraphic", "userDidClickOnGraphic", "userDidClickOnScriptWatermark",
            "userDidClickOnBackground"}));
    EXPECT_EQ(clicks.posted[1].userInfo.value("selectedGraphicIndex").toLongLong(), 1);
}

TEST(PreviewCanvas, TextInFrontOfAScriptBehindItIsHit)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    canvas.addGraphicFor(textMark(), 0, false);
    canvas.addGraphicFor(scriptMark(), 0, false); // the script is graphic 0, on top
    // The script ranks above the text, yet a point at the text's centre returns the text at index
    // 1.
    const KVPreviewView::Hit hit = canvas.graphicUnderPoint(canvas.graphicAt(1)->bounds().center());
    EXPECT_EQ(hit.index, 1);
    EXPECT_NE(dynamic_cast<KVText *>(hit.graphic), nullptr);
}

TEST(PreviewCanvas, DragsMoveOnlyPastTheThresholdAndBySumOfSteps)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    const std::shared_ptr<KVWatermark> watermark = textMark();
    canvas.addGraphicFor(watermark, 0, true);
    KVGraphicPrimitive *graphic = canvas.graphicAt(0);
    const QRectF start = graphic->bounds();

    // A 1.5-point move stays under the drag threshold, so neither the bounds nor the stored
    // position change.
    drag(canvas, start.center(), start.center() + QPointF(1.5, -1.5));
    EXPECT_EQ(graphic->bounds(), start);
    EXPECT_EQ(watermark->relativePosition(), QPointF(0.5, 0.5));

    mouse(canvas, QEvent::MouseButtonPress, start.center());
    for (int step = 1; step <= 10; ++step)
        mouse(canvas, QEvent::MouseMove, start.center() + QPointF(step, 0));
    EXPECT_TRUE(canvas.isInteracting());
    mouse(canvas, QEvent::MouseButtonRelease, start.center() + QPointF(10, 0));
    EXPECT_FALSE(canvas.isInteracting());
    EXPECT_EQ(graphic->bounds(), start.translated(10, 0));
    EXPECT_GT(watermark->relativePosition()->x(), 0.5);

    // Arrow keys move by one point; up is towards smaller y.
    QTest::keyClick(&canvas, Qt::Key_Up);
    QTest::keyClick(&canvas, Qt::Key_Left);
    // Up then left from (10, 0) gives (9, −1).
    EXPECT_EQ(graphic->bounds(), start.translated(9, -1));
}

TEST(PreviewCanvas, DragsRepaintOnlyWhatChangesAndLeaveNoTrail)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    auto image = std::make_shared<KVWatermark>();
    image->setType(KVWatermarkType::image);
    image->setImageWidth(240);
    image->setImageHeight(150);
    image->setRelativePosition(QPointF(0.8, 0.8));
    canvas.addGraphicFor(image, 0, false);
    const std::shared_ptr<KVWatermark> trail = textMark(QStringLiteral("Trail"), 90);
    canvas.addGraphicFor(trail, 0, true);
    QCoreApplication::processEvents();
    int painted = 0;
    struct PaintCounter : QObject
    {
        int &count;
        explicit PaintCounter(int &count)
            : count(count)
        { }
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Counts paint events and returns false, so every paint still reaches the canvas.
            count += event->type() == QEvent::Paint;
            return false;
        }
    } counter(painted);
    canvas.installEventFilter(&counter);

    // What the window shows after partial repaints, against what a full repaint draws: the
    // number of pixels that differ visibly (a scaled picture's edge may round differently when
    // only part of it is drawn).
    const auto staleness = [&] {
        // Hidden first, so the label is left out of the pictures being compared.
        canvas.toolTipView()->hide();
        QCoreApplication::processEvents();
        const QImage shown =
            canvas.screen()->grabWindow(canvas.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage full = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != full.size())
            return -1;
        int differing = 0;
        for (int y = 0; y < full.height(); ++y) {
            for (int x = 0; x < full.width(); ++x) {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = full.pixel(x, y);
                differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))})
                    > 8;
            }
        }
        return differing;
    };
    // Steps of a drag, each painted before the next, as the user sees them; compared before the
    // mouse-up, which paints everything.
    const auto steps = [&](const QPointF &from, const QPointF &to) {
        mouse(canvas, QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 8; ++i) {
            // Each of the eight steps is an eighth of the way, and events are processed after each
            // one so its repaint happens before the next.
            mouse(canvas, QEvent::MouseMove, from + (to - from) * i / 8);
            QCoreApplication::processEvents();
        }
        const int stale = staleness();
        mouse(canvas, QEvent::MouseButtonRelease, to);
        QCoreApplication::processEvents();
        return stale;
    };
    KVGraphicPrimitive *text = canvas.graphicAt(0);
    // These gestures move the text, resize it by its lower-right handle, turn it by its rotation
    // handle, then move the image. After each, the screen must match a full repaint.
    EXPECT_EQ(steps(text->bounds().center(), text->bounds().center() + QPointF(-37, 23)), 0);
    const QPointF corner = text->rectanglesForHandles().at(KVGraphicHandle::lowerRight).center();
    EXPECT_EQ(steps(corner, corner + QPointF(30, 10)), 0);
    EXPECT_EQ(steps(text->cursorRectsForRotationHandles().at(KVGraphicHandle::upperLeft).center(),
                  text->rotationOrigin() + QPointF(-60, 40)),
        0);
    canvas.selectGraphicAt(1);
    QCoreApplication::processEvents();
    const QPointF middle = canvas.graphicAt(1)->bounds().center();
    EXPECT_EQ(steps(middle, middle + QPointF(-50, -40)), 0);
    // More than 30 paints shows the drag steps were painted as they happened.
    EXPECT_GT(painted, 30);
    // A panel shrinks the text: the canvas repaints where it was without being told.
    trail->setFontSize(40);
    // The font change comes straight from the watermark, with no call on the canvas, yet the
    // screen must still match a full repaint.
    EXPECT_EQ(staleness(), 0);
}

TEST(PreviewCanvas, TextKeptAsAPictureLandsWhereItsGlyphsDo)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    const std::shared_ptr<KVWatermark> watermark = textMark(QStringLiteral("Agfj 13"), 70);
    watermark->setRelativePosition(QPointF(0.37, 0.61));
    watermark->setIsUnderline(true);
    canvas.addGraphicFor(watermark, 0, false);
    KVGraphicPrimitive *graphic = canvas.graphicAt(0);
    const auto draw = [&](double ratio, bool direct) {
        // The image is the canvas size times the ratio with that device pixel ratio set, so the
        // painter still works in points.
        QImage image((QSizeF(canvas.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        // A transform that is all but the identity makes the glyphs be drawn directly.
        if (direct)
            painter.setTransform(QTransform(1, 1e-7, 1e-7, 1, 0, 0));
        graphic->drawContentsInView(painter, false);
        return image;
    };
    for (const double angle : {0.0, 30.0, 200.0}) {
        for (const double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << angle << " degrees at " << ratio << "x");
            watermark->setRotationAngle(angle);
            const QImage kept = draw(ratio, false);
            const QImage direct = draw(ratio, true);
            int differing = 0;
            // inked must exceed 500 so that a blank drawing cannot pass as a match. Alpha
            // differences over 8 count as misplaced glyphs.
            int inked = 0;
            for (int y = 0; y < kept.height(); ++y) {
                for (int x = 0; x < kept.width(); ++x) {
                    inked += qAlpha(direct.pixel(x, y)) > 0;
                    differing += std::abs(qAlpha(kept.pixel(x, y)) - qAlpha(direct.pixel(x, y))) > 8;
                }
            }
            EXPECT_GT(inked, 500);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(PreviewCanvas, RotationHandleTurnsTheSelectedGraphic)
{
    KVPreviewView canvas;
    canvas.show();
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    const std::shared_ptr<KVWatermark> watermark = textMark();
    canvas.addGraphicFor(watermark, 0, true);
    KVGraphicPrimitive *graphic = canvas.graphicAt(0);
    // The rotation frame lies 14.5 points outside the bounds, and its corners are where rotation
    // starts.
    const QRectF frame = graphic->bounds().adjusted(-14.5, -14.5, 14.5, 14.5);
    const QPointF origin = graphic->rotationOrigin();
    // From the lower-right corner of the rotation frame to straight below the centre.
    const QPointF corner = frame.bottomRight();
    // The Manhattan length only keeps the target some distance straight below the origin; the
    // angle does not depend on how far.
    const QPointF below = origin + QPointF(0, (corner - origin).manhattanLength());
    drag(canvas, corner, below);
    // The pointer goes from the corner's angle to 90°, straight below in y-down coordinates, so
    // the turn is 90° minus the start angle. A corner at 45° would give 45°.
    const double expected = 90 - std::atan2(corner.y() - origin.y(), corner.x() - origin.x()) * 180 / M_PI;
    EXPECT_NEAR(watermark->rotationAngle(), expected, 1e-6);
    EXPECT_NEAR(graphic->rotationAngleInDegrees(), expected, 1e-6);
    // The label showed the angle and fades after the drag.
    EXPECT_TRUE(canvas.toolTipView()->isVisible());
    // The label must fade below 5% opacity within 2000 ms.
    EXPECT_TRUE(testsupport::waitUntil([&] { return canvas.toolTipView()->opacity() < 0.05; }, 2000));
}

// However a mark is moved, resized, turned or edited on the canvas, part of it stays over the photo, where
// a click finds it again, and the position it records puts part of it on the photo in the batch.
TEST(PreviewCanvas, MovesResizesAndTurnsKeepPartOfEveryMarkOverThePhoto)
{
    const auto imageMark = [] {
        auto image = std::make_shared<KVWatermark>();
        image->setType(KVWatermarkType::image);
        image->setImageWidth(240);
        image->setImageHeight(150);
        image->setConstrainsImageProportions(false);
        return image;
    };
    const auto dateStamp = [] {
        auto stamp = textMark(QString(), 60);
        stamp->setType(KVWatermarkType::datestamp);
        stamp->setDateStyle(2);
        return stamp;
    };
    using Gesture = std::function<void(KVPreviewView &, KVGraphicPrimitive &)>;
    const Gesture pastTopLeft = [](KVPreviewView &canvas, KVGraphicPrimitive &graphic) {
        // The drag takes the mark's centre 300 points beyond the frame's corner in both
        // directions.
        drag(canvas, graphic.bounds().center(), canvas.backgroundRect().topLeft() - QPointF(300, 300));
    };
    const Gesture pastBottomRight = [](KVPreviewView &canvas, KVGraphicPrimitive &graphic) {
        drag(canvas, graphic.bounds().center(), canvas.backgroundRect().bottomRight() + QPointF(300, 300));
    };
    const Gesture arrowKeysPastTheLeftEdge = [](KVPreviewView &canvas, KVGraphicPrimitive &) {
        // 400 one-point presses from x = 0.1 of the photo would carry the mark far past the left
        // edge if nothing held it.
        for (int press = 0; press < 400; ++press)
            QTest::keyClick(&canvas, Qt::Key_Left);
    };
    // Shrunk by the handle inside the photo: the corner that stays put lies off it.
    const Gesture shrunkTowardsTheOutside = [](KVPreviewView &canvas, KVGraphicPrimitive &graphic) {
        const QRectF bounds = graphic.bounds();
        drag(canvas, bounds.bottomRight(), bounds.center() - QPointF(10, 10));
    };
    // The text edited in place to a short one: its box shrinks towards its left edge, off the photo.
    const Gesture editedShorter = [](KVPreviewView &canvas, KVGraphicPrimitive &graphic) {
        const QPointF onThePhoto(canvas.backgroundRect().left() + 4, graphic.bounds().center().y());
        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, onThePhoto.toPoint());
        auto *editor = qobject_cast<KVTextView *>(canvas.editingView());
        ASSERT_NE(editor, nullptr);
        editor->setPlainText(QStringLiteral("K"));
        canvas.stopEditing();
    };
    const Gesture turnedByItsHandle = [](KVPreviewView &canvas, KVGraphicPrimitive &graphic) {
        const QPointF corner = graphic.bounds().adjusted(-14.5, -14.5, 14.5, 14.5).bottomRight();
        drag(canvas, corner, graphic.rotationOrigin() + QPointF(0, 200));
    };
    const struct
    {
        const char *name;
        std::function<std::shared_ptr<KVWatermark>()> mark;
        QPointF position;
        Gesture gesture;
    } cases[] = {
        {"text dragged past the top-left corner", [] { return textMark(); }, {0.5, 0.5}, pastTopLeft},
        {"date stamp dragged past the bottom-right corner", dateStamp, {0.5, 0.5}, pastBottomRight},
        {"image dragged past the top-left corner", imageMark, {0.5, 0.5}, pastTopLeft},
        {"text moved by the arrow keys", [] { return textMark(); }, {0.1, 0.5}, arrowKeysPastTheLeftEdge},
        {"text in the corner shrunk", [] { return textMark(QStringLiteral("Korvane"), 120); }, {-0.5, -0.5},
            shrunkTowardsTheOutside},
        {"image in the corner shrunk", imageMark, {-0.5, -0.5}, shrunkTowardsTheOutside},
        {"text in the corner turned", [] { return textMark(); }, {-0.5, -0.5}, turnedByItsHandle},
        {"text on the left edge edited shorter", [] { return textMark(QStringLiteral("Korvane Korvane")); },
            {-0.5, 0.5}, editedShorter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KVPreviewView canvas;
        showGreyPhoto(canvas, {400, 340}, {1200, 900});
        const std::shared_ptr<KVWatermark> watermark = c.mark();
        watermark->setRelativePosition(c.position);
        canvas.addGraphicFor(watermark, 0, true);
        KVGraphicPrimitive &graphic = *canvas.graphicAt(0);
        c.gesture(canvas, graphic);

        const QRectF frame = canvas.backgroundRect();
        const QRectF bounds = graphic.bounds();
        // The centre is given relative to the frame's top-left, as stored positions are.
        EXPECT_TRUE(watermarkGeometry::markMeetsPhoto(frame.size(), bounds.center() - frame.topLeft(),
            bounds.size(), graphic.rotationAngleInDegrees()));
        // The mark's centre is clamped to a point one point inside the frame. For example, a
        // centre at x −50 with the frame starting at 0 gives x 1, and a click there must find this
        // graphic.
        const QPointF inside(std::clamp(bounds.center().x(), frame.left() + 1, frame.right() - 1),
            std::clamp(bounds.center().y(), frame.top() + 1, frame.bottom() - 1));
        EXPECT_EQ(canvas.graphicUnderPoint(inside).graphic, &graphic);
        // Each stored coordinate must lie strictly between −1 and 2.
        const QPointF stored = watermark->relativePosition().value();
        EXPECT_GT(stored.x(), -1);
        EXPECT_GT(stored.y(), -1);
        EXPECT_LT(stored.x(), 2);
        EXPECT_LT(stored.y(), 2);
    }
}

// A position stored wholly off the photo (a preset of an earlier version) is shown with the mark's
// centre on the photo's edge, so that it can be grabbed; it is recorded anew only when moved.
TEST(PreviewCanvas, AMarkStoredWhollyOffThePhotoShowsOnItsEdge)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    const std::shared_ptr<KVWatermark> watermark = textMark();
    watermark->setRelativePosition(QPointF(-1, -1));
    canvas.addGraphicFor(watermark, 0, false);
    KVGraphicPrimitive *graphic = canvas.graphicAt(0);
    const QRectF frame = canvas.backgroundRect();
    // (−1, −1) puts the centre at the frame's top-left, (0, 20), so part of the mark lies over the
    // photo.
    EXPECT_EQ(graphic->bounds().center(), frame.topLeft());
    EXPECT_EQ(watermark->relativePosition(), QPointF(-1, -1));

    // The drag starts just inside the photo's corner, where the mark can be grabbed.
    drag(canvas, frame.topLeft() + QPointF(2, 2), frame.topLeft() + QPointF(12, 12));
    EXPECT_EQ(canvas.selectionIndexes(), QList<qsizetype> {0});
    EXPECT_GT(watermark->relativePosition()->x(), -0.5);
    EXPECT_GT(watermark->relativePosition()->y(), -0.5);
}

TEST(PreviewCanvas, ChangesDuringADragEndItFirst)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    canvas.addGraphicFor(textMark(), 0, true);
    int ended = 0;
    QObject::connect(&canvas, &KVPreviewView::interactionEnded, [&] { ++ended; });
    const QPointF centre = canvas.graphicAt(0)->bounds().center();
    mouse(canvas, QEvent::MouseButtonPress, centre);
    mouse(canvas, QEvent::MouseMove, centre + QPointF(20, 0));
    // Removing the graphic mid-drag ends the interaction at once and emits interactionEnded
    // exactly once. The later move and release then find no drag to continue.
    canvas.removeGraphicAt(0); // the graphic under the pointer
    EXPECT_FALSE(canvas.isInteracting());
    EXPECT_EQ(ended, 1);
    mouse(canvas, QEvent::MouseMove, centre + QPointF(40, 0));
    mouse(canvas, QEvent::MouseButtonRelease, centre + QPointF(40, 0));
    EXPECT_EQ(canvas.graphicCount(), 0);
}

TEST(PreviewCanvas, DoubleClickEditsTextInPlaceAndEndsCleanly)
{
    KVPreviewView canvas;
    canvas.show();
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    auto image = std::make_shared<KVWatermark>();
    image->setType(KVWatermarkType::image);
    image->setImageWidth(90);
    image->setImageHeight(60);
    image->setRelativePosition(QPointF(0, 0));
    const std::shared_ptr<KVWatermark> text = textMark();
    canvas.addGraphicFor(image, 0, false);
    // The text, added last, is index 0; the image at (0, 0) is index 1.
    canvas.addGraphicFor(text, 0, false);

    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, canvas.graphicAt(1)->bounds().center().toPoint());
    EXPECT_EQ(canvas.editingView(), nullptr); // images are not edited in place

    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, canvas.graphicAt(0)->bounds().center().toPoint());
    auto *editor = qobject_cast<KVTextView *>(canvas.editingView());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(canvas.isInteracting());
    editor->setPlainText(QStringLiteral("Edited"));
    // Each edit is written into the watermark as it is typed, not only when editing stops.
    EXPECT_EQ(text->text(), QStringLiteral("Edited"));
    editor->clear();
    canvas.stopEditing();
    // An empty edit falls back to the watermark's default text when editing stops.
    EXPECT_EQ(text->text(), KVWatermark::defaultText());

    // The graphic goes away while it is being edited: the editor closes with it.
    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, canvas.graphicAt(0)->bounds().center().toPoint());
    QPointer<QWidget> view = canvas.editingView();
    ASSERT_FALSE(view.isNull());
    canvas.removeGraphicAt(0);
    EXPECT_EQ(canvas.editingView(), nullptr);
    EXPECT_FALSE(canvas.isInteracting());
    // The editor is only scheduled for deletion, so the QPointer turns null once the deferred
    // deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

TEST(PreviewCanvas, InPlaceEditingStopsAtTheLongestTextAWatermarkHolds)
{
    KVPreviewView canvas;
    canvas.show();
    showGreyPhoto(canvas, {400, 300}, {1200, 900});
    const qsizetype limit = KVWatermark::maximumTextLength;
    const QString almostFull(limit - 3, u'x');
    const std::shared_ptr<KVWatermark> text = textMark(almostFull, 10);
    canvas.addGraphicFor(text, 0, false);
    int beeps = 0;
    // Each refused key or paste calls this counter in place of a real beep; it is reset at the
    // end.
    KVBeep::setHandlerForTesting([&] { ++beeps; });

    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, canvas.graphicAt(0)->bounds().center().toPoint());
    auto *editor = qobject_cast<KVTextView *>(canvas.editingView());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    // Typing fills the text up to the limit; each key beyond it is refused with a beep.
    QTest::keyClicks(editor, QStringLiteral("abcdef"));
    // With three characters of room, "abc" goes in and "def" gives three beeps.
    EXPECT_EQ(editor->toPlainText(), almostFull + QStringLiteral("abc"));
    EXPECT_EQ(text->text(), editor->toPlainText());
    EXPECT_EQ(beeps, 3);
    // A paste that would not fit is refused whole, even over the whole text; one that fits in
    // place of the selection is taken.
    QApplication::clipboard()->setText(QStringLiteral("pasted ").repeated(300));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // Both long pastes are refused, over the caret and over the selected whole text, for two more
    // beeps. The selection made by Ctrl+A is still there for the next paste.
    EXPECT_EQ(text->text(), almostFull + QStringLiteral("abc"));
    EXPECT_EQ(beeps, 5);
    QApplication::clipboard()->setText(QStringLiteral("pasted ").repeated(100));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // 700 characters fit in place of the selection, so there is no beep.
    EXPECT_EQ(text->text(), QStringLiteral("pasted ").repeated(100));
    EXPECT_EQ(beeps, 5);
    // A paste is counted as the text will hold it: each CR LF becomes one line break.
    QApplication::clipboard()->setText(QStringLiteral("ab\r\n").repeated(100));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->text(), QStringLiteral("pasted ").repeated(100) + QStringLiteral("ab\n").repeated(100));
    // The clipboard holds 400 characters but counts as 300 once each CR LF is a single break. 700
    // + 300 must then equal the limit exactly.
    EXPECT_EQ(text->text().size(), limit);
    EXPECT_EQ(beeps, 5);
    // A character typed at once (an emoji, a letter with its accent) that would not fit whole is
    // refused whole, so the watermark never holds part of it.
    QApplication::clipboard()->setText(QString(limit - 1, u'y'));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    for (const QString &character : {QStringLiteral("\U0001F600"), QStringLiteral("e\u0301")})
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, character, Qt::NoModifier);
    // The emoji is two UTF-16 units and "e" with its combining accent is two characters. Neither
    // fits in the one free place, so each is refused with a beep, making seven.
    EXPECT_EQ(text->text(), QString(limit - 1, u'y'));
    EXPECT_EQ(beeps, 7);
    // A single "e" fits exactly, bringing the text to the limit.
    QTest::keyClicks(editor, QStringLiteral("e"));
    EXPECT_EQ(text->text(), QString(limit - 1, u'y') + u'e');
    canvas.stopEditing();
    KVBeep::setHandlerForTesting({});
}

TEST(PreviewCanvas, PanelPicksReachTheTextBeingEdited)
{
    KVPreviewView canvas;
    canvas.show();
    showGreyPhoto(canvas, {400, 300}, {1200, 900});
    const std::shared_ptr<KVWatermark> other = textMark(QStringLiteral("Other"));
    const std::shared_ptr<KVWatermark> text = textMark(QStringLiteral("Edited"), 60);
    text->setRelativePosition(QPointF(0.1, 0.1));
    canvas.addGraphicFor(other, 0, false);
    canvas.addGraphicFor(text, 0, false);
    int started = 0;
    int ended = 0;
    QObject::connect(&canvas, &KVPreviewView::editingStarted, [&] { ++started; });
    QObject::connect(&canvas, &KVPreviewView::editingEnded, [&] { ++ended; });
    EXPECT_EQ(canvas.editedWatermark(), nullptr);

    canvas.startEditingGraphic(canvas.graphicAt(0));
    auto *editor = qobject_cast<KVTextView *>(canvas.editingView());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(started, 1);
    // The text added last is index 0, so editing graphic 0 edits that watermark.
    EXPECT_EQ(canvas.editedWatermark(), text);

    // What the panels write into the edited watermark shows in the editor at once, at canvas
    // size (3 photo pixels a point here) and fully opaque.
    const int before = editor->font().pixelSize();
    text->setFontSize(120);
    // 120 photo pixels at three pixels a point give a 40-pixel editor font.
    EXPECT_EQ(editor->font().pixelSize(), 40);
    EXPECT_GT(editor->font().pixelSize(), before);
    text->setFontColor({1, 0, 0, 1});
    text->setOpacity(0.3);
    // The colour is shown at full opacity, whatever opacity the watermark has.
    EXPECT_EQ(editor->textColor(), QColor(255, 0, 0));
    text->setIsUnderline(true);
    EXPECT_TRUE(editor->font().underline());
    EXPECT_GE(editor->width(), int(editor->contentSize().width()));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Edited"));
    // Another watermark's change leaves the editor alone.
    other->setFontSize(20);
    // A change to the other watermark leaves the editor's 40-pixel font alone.
    EXPECT_EQ(editor->font().pixelSize(), 40);

    canvas.stopEditing();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(canvas.editedWatermark(), nullptr);
}

TEST(PreviewCanvas, MissingPhotoDrawsNothingAndIgnoresTheMouse)
{
    KVPreviewView canvas;
    canvas.resize(400, 340);
    canvas.setFillColor(Qt::blue);
    // With the placeholder shown this way, the canvas takes no clicks and draws only its fill. The
    // centre pixel is therefore blue, not photo or text.
    canvas.showPlaceholder(true);
    canvas.addGraphicFor(textMark(), 0, true);
    Clicks clicks(canvas);
    drag(canvas, canvas.graphicAt(0)->bounds().center(), {10, 10});
    EXPECT_TRUE(clicks.posted.isEmpty());
    QImage drawing(canvas.size(), QImage::Format_RGB32);
    canvas.render(&drawing);
    EXPECT_EQ(drawing.pixelColor(200, 170), QColor(Qt::blue));
}

TEST(PreviewCanvas, ScriptAngleComesFromTheRotationControlOnly)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    const std::shared_ptr<KVWatermark> script = scriptMark();
    const std::shared_ptr<KVWatermark> text = textMark();
    canvas.addGraphicFor(text, 0, true);
    // The text is selected, but the rotation control leaves its angle at 0.
    canvas.updateRotationAngle(30);
    EXPECT_EQ(text->rotationAngle(), 0);
    canvas.addGraphicFor(script, 0, true);
    canvas.updateRotationAngle(30);
    EXPECT_EQ(script->rotationAngle(), 30);
    // The script, now selected, takes the control's 30° and offers no handles to drag.
    EXPECT_TRUE(canvas.graphicAt(0)->rectanglesForHandles().empty());
}

// A PNG that carries only the original date, as a phone's screenshot or an export does: the
// preview stamps that date, and the same text the output gets.
TEST(PreviewCanvas, StampsThePhotosOwnDateAsTheOutputDoes)
{
    testsupport::TempDir dir;
    const QString photo = fixtures::write(fixtures::uniform(12, 9, {128, 128, 128}), dir.file("photo.png"));
    // The 12 × 9 PNG carries only an original date in its EXIF data.
    fixtures::writeExif(photo, {{"Exif.Photo.DateTimeOriginal", "2018:03:02 09:08:07"}});
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900}, photo);
    const QString shown = canvas.backgroundImageCreationDateStringWithDateStyle(2);
    // Date style 2 matches the medium formatter, and the batch text function must give the same
    // string for this file.
    EXPECT_EQ(shown,
        platform::DateStyleFormatter::dateStampText(
            QDateTime(QDate(2018, 3, 2), QTime(9, 8, 7)), platform::DateStyle::medium));
    EXPECT_EQ(shown, watermarkText::dateStampText(photo, 2));
}

TEST(PreviewCanvas, DateOfAPhotoWithoutOneStaysUntilThePhotoChanges)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    const QString first = canvas.backgroundImageCreationDateStringWithDateStyle(2);
    const QDateTime date = *canvas.backgroundImageCreationDate();
    // A photo with no date of its own still gets a date, and the stamp string is all upper case.
    EXPECT_EQ(first, first.toUpper());
    // Asked again once the clock has moved on, it still gives the first answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QDateTime::currentDateTime() > date; }));
    // Asking again in another style once the clock has passed that date must not take a new date.
    canvas.backgroundImageCreationDateStringWithDateStyle(1);
    EXPECT_EQ(*canvas.backgroundImageCreationDate(), date);
    // Showing another photo clears the stored date.
    showGreyPhoto(canvas, {400, 340}, {1200, 900}, QStringLiteral("/nonexistent/other.jpg"));
    EXPECT_FALSE(canvas.backgroundImageCreationDate());
}
