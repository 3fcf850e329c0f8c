/*
 * Checks the graphic classes drawn on the preview canvas. These tests cover handle hit-testing and
 * its priority, handles that turn with the graphic, rotation drags, and the mapping from bounds to
 * a stored relative position and back. They also cover whole-point moves, resize rules for image
 * and text marks, and the outline and cursor helpers. Box is a minimal graphic whose outline is
 * its bounds turned about the rotation origin, used where no watermark is needed. Most tests first
 * show a grey photo, so the canvas has a frame and a pixels-per-point scale.
 */
#include "CanvasFixture.h"

#include "editor/GraphicPath.h"
#include "editor/KVImage.h"
#include "editor/KVScript.h"
#include "editor/KVText.h"
#include "editor/RotatedHandles.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace editortest;

namespace {

// A bare graphic with given bounds, on a canvas of 400 × 300 points showing a 1200 × 900 photo.
class Box : public KVGraphicPrimitive
{
public:
    explicit Box(KVGraphicPrimitiveDelegate *canvas, const QRectF &bounds)
    {
        // The canvas is attached before the bounds are set, so the bounds are given to a graphic
        // that already has its canvas.
        setDelegate(canvas);
        setBounds(bounds);
    }
    std::optional<QPolygonF> bezierPathForDrawing() const override
    {
        // The outline is a rectangle of the bounds' size turned by the current angle about
        // rotationOrigin(). The turned test relies on its bounding box being centred there.
        return graphicPath::turnedRectangle(bounds().size(), rotationAngleInDegrees(), rotationOrigin());
    }
};

} // namespace

TEST(GraphicPrimitive, HandlesAreFoundInAFixedCornerOrder)
{
    KVPreviewView canvas;
    const struct
    {
        const char *name;
        QRectF bounds;
        QPointF point;
        KVGraphicHandle handle;
    } cases[] = {
        {"upper left", {100, 100, 50, 40}, {102, 98}, KVGraphicHandle::upperLeft},
        {"lower right", {100, 100, 50, 40}, {150, 140}, KVGraphicHandle::lowerRight},
        {"upper right, half-open square", {100, 100, 50, 40}, {145.5, 104.4}, KVGraphicHandle::upperRight},
        {"just outside the square", {100, 100, 50, 40}, {154.5, 140}, KVGraphicHandle::none},
        {"small graphic: lower left wins over lower right", {100, 100, 4, 4}, {102, 105},
            KVGraphicHandle::lowerLeft},
        {"small graphic: upper left wins over everything", {100, 100, 4, 4}, {102, 102},
            KVGraphicHandle::upperLeft},
    };
    // Corners are tried in a fixed order inside a half-open square around each corner. At x = 150,
    // 145.5 counts and 154.5 does not. On a 4 × 4 graphic the squares overlap: (102, 105) is near
    // both lower corners and gives lowerLeft, and (102, 102) is near all four and gives upperLeft.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Box box(&canvas, c.bounds);
        EXPECT_EQ(box.handleAtPoint(c.point), c.handle);
    }
}

TEST(GraphicPrimitive, HandlesOfATurnedGraphicTurnWithIt)
{
    KVPreviewView canvas;
    Box box(&canvas, {100, 100, 60, 20});
    box.setRotationAngleInDegrees(90);
    // Turned a quarter clockwise about (130, 110): the upper-left corner now lies at (140, 80).
    EXPECT_EQ(box.handleAtRotatedPoint({140, 80}), KVGraphicHandle::upperLeft);
    // The unturned corner position no longer finds any handle.
    EXPECT_EQ(box.handleAtRotatedPoint({100, 100}), KVGraphicHandle::none);
    const QRectF outline = box.bezierPathForDrawing()->boundingRect();
    // A 60 × 20 box turned a quarter has a 20 × 60 outline centred on the rotation origin.
    EXPECT_NEAR(outline.width(), 20, 1e-9);
    EXPECT_NEAR(outline.height(), 60, 1e-9);
    EXPECT_EQ(outline.center(), box.rotationOrigin());
    // One hit area per corner, keyed by handle, placed at the turned corner positions.
    const auto areas = box.rectanglesForHandles();
    ASSERT_EQ(areas.size(), 4u);
    EXPECT_TRUE(areas.at(KVGraphicHandle::upperLeft).contains(QPointF(140, 80)));
}

TEST(GraphicPrimitive, RotationDragAddsToTheLastAngleWithinAFullTurn)
{
    KVPreviewView canvas;
    Box box(&canvas, {90, 90, 20, 20}); // turns about (100, 100)
    box.setLastAngle(350);
    // The drag starts at (200, 100), straight right of the origin at 0°. It then moves to a point
    // 20° around, so the turn adds 20° to the last angle.
    box.startRotation(KVGraphicHandle::upperLeft, {200, 100});
    const double t = 20 * M_PI / 180;
    box.rotateToPoint({100 + 100 * std::cos(t), 100 + 100 * std::sin(t)});
    box.finishRotation();
    // 350 + 20 = 370 wraps to 10, and finishing the rotation stores 10 as the new last angle.
    EXPECT_NEAR(box.rotationAngleInDegrees(), 10, 1e-9);
    EXPECT_NEAR(box.lastAngle(), 10, 1e-9);
    EXPECT_FALSE(box.isRotationInProgress());
    // The label rounds to whole degrees, so 359.6 shows as 360 rather than wrapping to 0.
    EXPECT_EQ(KVGraphicPrimitive::angleLabel(359.6), QStringLiteral("\u2220360\u00B0"));
}

TEST(GraphicPrimitive, RecordedPositionsFollowThePlacementRuleInverted)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900}); // frame (0, 20, 400, 300), three pixels a point
    // Inside the photo, the position is the offset over the free room: 300 / (400 − 100) = 1, and
    // (270 − 20) / (300 − 50) = 1. Past an edge, it is 0 or 1 plus the overshoot over the mark's
    // own width: −30/100 = −0.3, 1 + 50/100 = 1.5, and 1 + 30/400 = 1.075. The value −500/100
    // would be −5 but is held at −1. A photo-wide mark inside the frame has no free room and keeps
    // 0.5.
    const struct
    {
        const char *name;
        QRectF bounds;
        QPointF position;
    } cases[] = {
        {"flush top left", {0, 20, 100, 50}, {0, 0}},
        {"flush bottom right", {300, 270, 100, 50}, {1, 1}},
        {"30 points past the left edge", {-30, 20, 100, 50}, {-0.3, 0}},
        {"500 points past the left edge", {-500, 20, 100, 50}, {-1, 0}},
        {"half its width past the right edge", {350, 20, 100, 50}, {1.5, 0}},
        {"as wide as the photo: the stored place still holds", {0, 20, 400, 50}, {0.5, 0}},
        {"as wide as the photo, moved right", {30, 20, 400, 50}, {1.075, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Box box(&canvas, c.bounds);
        // The position is derived from the bounds set just above, with no drag involved.
        box.recalculateRelativePosition();
        EXPECT_NEAR(box.relativePosition().x(), c.position.x(), 1e-9);
        EXPECT_NEAR(box.relativePosition().y(), c.position.y(), 1e-9);
    }
}

TEST(GraphicPrimitive, MovesGoInWholePointsAndSkipScripts)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    Box box(&canvas, {100, 100, 50, 40});
    KVScript script(scriptMark(), &canvas);
    const QRectF scriptBounds = script.bounds();
    // The result (101, 100) shows +0.5 becoming a one-point step and −0.5 no step at all, while
    // the script is passed over and keeps its bounds.
    KVGraphicPrimitive::translateGraphics({&box, &script}, 0.5, -0.5);
    EXPECT_EQ(box.bounds().topLeft(), QPointF(101, 100));
    EXPECT_EQ(script.bounds(), scriptBounds);
}

TEST(GraphicPrimitive, DraggedThenRecordedThenPlacedLandsWhereItWasDropped)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    // For each angle and move, a dragged graphic is compared with a fresh one built from the
    // position the drag wrote into the shared watermark. They must agree within half a point.
    for (const double angle : {0.0, 30.0, 200.0}) {
        for (const QPointF &move : {QPointF(37, -12), QPointF(-200, 40), QPointF(180, 150)}) {
            SCOPED_TRACE(
                testing::Message() << angle << " degrees, moved by " << move.x() << ", " << move.y());
            const std::shared_ptr<KVWatermark> watermark = textMark();
            watermark->setRotationAngle(angle);
            KVText dragged(watermark, &canvas, 0.5, 0.5);
            KVGraphicPrimitive::translateGraphics({&dragged}, move.x(), move.y());
            // Built after the move, so it is placed only from what translateGraphics recorded in
            // the watermark.
            const KVText placed(watermark, &canvas, 0.5, 0.5);
            EXPECT_NEAR(placed.bounds().x(), dragged.bounds().x(), 0.5);
            EXPECT_NEAR(placed.bounds().y(), dragged.bounds().y(), 0.5);
        }
    }
}

TEST(GraphicPrimitive, OutlineHelpers)
{
    const QPolygonF square = graphicPath::rectangle({10, 10, 20, 20});
    EXPECT_EQ(graphicPath::inset(square, 0), square);
    // A negative inset grows each side: 10 − 4.5 = 5.5, and 20 + 2 × 4.5 = 29.
    EXPECT_EQ(graphicPath::inset(square, -4.5).boundingRect(), QRectF(5.5, 5.5, 29, 29));
    // A line has no area: widening it must not divide by zero.
    const QPolygonF line = graphicPath::rectangle({10, 10, 20, 0});
    for (const QPointF &p : graphicPath::inset(line, -4.5))
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    // The four corners of an empty rectangle coincide and give one control point.
    EXPECT_EQ(graphicPath::boundingBoxControlPoints(graphicPath::rectangle({0, 0, 0, 0})).size(), 1u);
}

TEST(GraphicPrimitive, CursorRingsTurnInStepsOf45Degrees)
{
    const struct
    {
        QString name;
        double degrees;
        QString direction;
        QString axis;
    } cases[] = {
        {"ne", 100, "se", "ne"},
        {"ew", 45, "ew", "nwse"},
        {"n", -45, "nw", "n"},
        {"nesw", 720 + 90, "nesw", "nwse"},
        {"sideways", 90, "sideways", "sideways"},
        {"nw", std::nan(""), "nw", "nw"},
    };
    // Angles count in 45° steps: 100 acts as 90, turning "ne" to "se", and 720 + 90 also acts as
    // 90. The two functions differ on some names, as "ew" at 45° keeps "ew" as its direction but
    // gives "nwse" as its axis. "sideways", and any name at a NaN angle, come back unchanged.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(rotatedHandles::rotatedCursorDirection(c.name, c.degrees), c.direction);
        EXPECT_EQ(rotatedHandles::rotatedCursorAxis(c.name, c.degrees), c.axis);
    }
}

TEST(ImageGraphic, ResizeKeepsThePicturesAspectInWholePixels)
{
    testsupport::TempDir dir;
    KVPreviewView canvas;
    // The 800 × 600 photo fills 400 × 300 points, so 120 × 90 photo pixels make a 60 × 45 point
    // box.
    showGreyPhoto(canvas, {400, 340}, {800, 600}); // two pixels a point
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setType(KVWatermarkType::image);
    watermark->setImagePath(fixtures::write(fixtures::uniform(400, 300, {255, 0, 0}), dir.file("logo.png")));
    watermark->setImageWidth(120);
    watermark->setImageHeight(90);
    watermark->setRelativePosition(QPointF(0.2, 0.2));
    KVImage image(watermark, &canvas, 0.5, 0.5);
    // The picture read from disk is 400 × 300, four wide to three high, the aspect the resize
    // keeps.
    ASSERT_EQ(image.imageActualSize(), QSize(400, 300));
    const QRectF before = image.bounds();
    EXPECT_EQ(before.size(), QSizeF(60, 45));

    image.startResizing(KVGraphicHandle::lowerRight, before.bottomRight());
    // The 40-point horizontal pull sets the width to 100, and the height follows the 4:3 picture
    // to 75, ignoring the 3-point vertical move. At two pixels a point this writes 200 × 150 into
    // the watermark, with the top-left corner fixed.
    image.resizeWithHandle(KVGraphicHandle::lowerRight, before.bottomRight() + QPointF(40, 3), false);
    EXPECT_EQ(image.bounds().size(), QSizeF(100, 75));
    EXPECT_EQ(image.bounds().topLeft(), before.topLeft());
    EXPECT_EQ(watermark->imageWidth(), 200);
    EXPECT_EQ(watermark->imageHeight(), 150);

    // A step below the 9-point minimum leaves the graphic as the previous step left it.
    image.resizeWithHandle(KVGraphicHandle::lowerRight, before.bottomRight() + QPointF(-55, 0), false);
    EXPECT_EQ(image.bounds().size(), QSizeF(100, 75));
    image.finishResizing();
    EXPECT_FALSE(image.inLiveResize());
    EXPECT_NEAR(image.bounds().width(), 100, 0.5);
}

TEST(ImageGraphic, FreeResizeFollowsTheDragAndShiftKeepsTheBoxAspect)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {800, 600});
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setType(KVWatermarkType::image);
    watermark->setImageWidth(120);
    watermark->setImageHeight(60);
    // With proportions free, the box follows the drag on both axes.
    watermark->setConstrainsImageProportions(false);
    KVImage image(watermark, &canvas, 0.5, 0.5);
    const QRectF before = image.bounds(); // 60 × 30 points
    image.startResizing(KVGraphicHandle::upperLeft, before.topLeft());
    image.resizeWithHandle(KVGraphicHandle::upperLeft, before.topLeft() - QPointF(20, 4), false);
    // Dragging upper-left by (−20, −4) grows the 60 × 30 box to 80 × 34 and leaves the lower-right
    // corner in place.
    EXPECT_EQ(image.bounds(), QRectF(before.x() - 20, before.y() - 4, 80, 34));
    // With the last argument true, the box keeps its own 2:1 aspect, so a width of 80 gives a
    // height of 40, still anchored at the lower right.
    image.resizeWithHandle(KVGraphicHandle::upperLeft, before.topLeft() - QPointF(20, 4), true);
    EXPECT_EQ(image.bounds().size(), QSizeF(80, 40));
    EXPECT_EQ(image.bounds().bottomRight(), before.bottomRight());
}

TEST(TextGraphic, ResizeSetsAWholePixelFontSizeAndRefusesTinyText)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    const std::shared_ptr<KVWatermark> watermark = textMark(QStringLiteral("Korvane"), 60);
    watermark->setAdjustsSizeProportionallyToImage(true);
    KVText text(watermark, &canvas, 0.5, 0.5);
    const QRectF before = text.bounds();
    text.startResizing(KVGraphicHandle::lowerRight, before.bottomRight());
    // Starting a resize turns off proportional sizing, so the size set by the drag is not rescaled
    // afterwards.
    EXPECT_FALSE(watermark->adjustsSizeProportionallyToImage());
    text.resizeWithHandle(
        KVGraphicHandle::lowerRight, before.bottomRight() + QPointF(before.width(), 0), false);
    EXPECT_EQ(watermark->fontSize(), std::floor(watermark->fontSize()));
    EXPECT_NEAR(text.bounds().height(), before.height() * 2, before.height() * 0.1);
    EXPECT_EQ(text.bounds().topLeft(), before.topLeft());
    const double size = watermark->fontSize();
    text.resizeWithHandle(
        KVGraphicHandle::lowerRight, before.bottomRight() - QPointF(before.width() * 0.99, 0), false);
    EXPECT_EQ(watermark->fontSize(), size);
    text.finishResizing();
}

TEST(TextGraphic, ResizeStopsAtTheLargestSizeTheBoxTakes)
{
    KVPreviewView canvas;
    // A 40000-pixel photo over 400 points is 100 pixels a point, so the 3000-pixel "K" is only 30
    // points tall. Dragging 300 points further would ask far more than the size range allows.
    showGreyPhoto(canvas, {400, 340}, {40000, 30000}); // a hundred photo pixels a point
    const std::shared_ptr<KVWatermark> watermark = textMark(QStringLiteral("K"), 3000);
    KVText text(watermark, &canvas, 0.5, 0.5);
    const QRectF before = text.bounds();
    text.startResizing(KVGraphicHandle::lowerRight, before.bottomRight());
    text.resizeWithHandle(KVGraphicHandle::lowerRight, before.bottomRight() + QPointF(300, 300), false);
    text.finishResizing();
    EXPECT_EQ(watermark->fontSize(), double(KVWatermark::fontSizeRange.maximum));
}

TEST(TextGraphic, ProportionalBlankTextStaysBoundedAndDrawsNothing)
{
    KVPreviewView canvas;
    showGreyPhoto(canvas, {400, 340}, {1200, 900});
    // Spaces, a lone line break and an empty string each have no glyphs to measure. Bounds must
    // stay finite, and drawing must leave the transparent image unchanged.
    for (const QString &blank : {QStringLiteral("   "), QStringLiteral("\n"), QString()}) {
        const std::shared_ptr<KVWatermark> watermark = textMark(blank);
        watermark->setAdjustsSizeProportionallyToImage(true);
        KVText text(watermark, &canvas, 0.5, 0.5);
        EXPECT_TRUE(std::isfinite(text.bounds().width()) && std::isfinite(text.bounds().height()));
        QImage drawing(400, 340, QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        QPainter painter(&drawing);
        text.drawContentsInView(painter, false);
        painter.end();
        EXPECT_EQ(drawing, [] {
            QImage empty(400, 340, QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            return empty;
        }());
    }
}

TEST(GraphicPrimitive, ZeroSizeCanvasWritesNoInfiniteValues)
{
    KVPreviewView canvas;
    // A zero-size view gives a zero-size frame, so any value divided by the frame's size would not
    // be finite.
    canvas.resize(0, 0);
    QImage shown(1, 1, QImage::Format_RGB32);
    canvas.showPhoto(shown, QSizeF(1200, 900), QStringLiteral("/nonexistent.jpg"));
    const std::shared_ptr<KVWatermark> text = textMark();
    auto image = std::make_shared<KVWatermark>();
    image->setType(KVWatermarkType::image);
    image->setImageWidth(100);
    image->setImageHeight(50);
    // The third argument selects the new graphic, so the move below applies to both marks.
    canvas.addGraphicFor(text, 0, true);
    canvas.addGraphicFor(image, 0, true);
    canvas.moveSelectedGraphicsBy(5, 5);
    for (const std::shared_ptr<KVWatermark> &watermark : {text, image}) {
        const QPointF position = watermark->relativePosition().value_or(QPointF());
        EXPECT_TRUE(std::isfinite(position.x()) && std::isfinite(position.y()));
        EXPECT_TRUE(std::isfinite(watermark->fontSize()));
    }
    EXPECT_TRUE(std::isfinite(*image->imageWidth()) && std::isfinite(*image->imageHeight()));
}

TEST(ImageGraphic, AMarkWiderThanThePhotoKeepsItsPlaceWhenItsSizeIsWritten)
{
    testsupport::TempDir dir;
    // A 600-pixel-wide logo on a 400-pixel photo shown across 800 points is 1200 points wide,
    // wider than the frame. The placeholder rows show the same mark without a photo.
    const QString logo = fixtures::write(fixtures::uniform(600, 200, {255, 0, 0}), dir.file("logo.png"));
    const struct
    {
        const char *name;
        bool placeholder;
        QPointF stored;
    } cases[] = {
        {"placeholder, centred", true, {0.5, 0.5}},
        {"placeholder, lower left", true, {0.1, 0.9}},
        {"400 x 300 photo, centred", false, {0.5, 0.5}},
        {"400 x 300 photo, right edge", false, {1, 0.25}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KVPreviewView canvas;
        canvas.resize(800, 600);
        if (c.placeholder)
            canvas.showPlaceholder(false);
        else
            showGreyPhoto(canvas, {800, 600}, {400, 300});
        auto watermark = std::make_shared<KVWatermark>();
        watermark->setType(KVWatermarkType::image);
        watermark->setImagePath(logo);
        watermark->setRelativePosition(c.stored);
        KVImage image(watermark, &canvas, 0.5, 0.5);
        // The image panel writes the picture's own size into a mark that had none.
        watermark->setImageWidth(600);
        watermark->setImageHeight(200);
        EXPECT_NEAR(watermark->relativePosition()->x(), c.stored.x(), 1e-9);
        EXPECT_NEAR(watermark->relativePosition()->y(), c.stored.y(), 1e-9);

        // A drag still records where the mark was dropped, on both axes.
        const QRectF before = image.bounds();
        KVGraphicPrimitive::translateGraphics({&image}, 30, 20);
        // The drag must record a new position rather than keep the one set before.
        EXPECT_NE(watermark->relativePosition(), std::optional<QPointF>(c.stored));
        // Placing the graphic again from what the drag recorded must put it back within half a
        // point of where it was dropped.
        image.reposition();
        EXPECT_NEAR(image.bounds().x(), before.x() + 30, 0.5);
        EXPECT_NEAR(image.bounds().y(), before.y() + 20, 0.5);
    }
}
