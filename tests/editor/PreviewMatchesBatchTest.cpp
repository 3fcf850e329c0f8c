// What the user places on the canvas is what the batch writes: the same watermark rendered by the
// batch and drawn by the canvas covers the same box of the photo, within one canvas pixel.

#include "editor/KVPreviewRefresh.h"
#include "editor/KVPreviewView.h"
#include "engine/KVBatchSettings.h"
#include "engine/KVImageProcessingOperation.h"
#include "engine/KVImageProcessor.h"
#include "model/KVOldPresetImport.h"
#include "model/KVPresetConfiguration.h"
#include "platform/FontRegistry.h"
#include "platform/ImageSource.h"

#include "support/ColourProfiles.h"
#include "support/ImageFixtures.h"
#include "support/InkBox.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using testsupport::changedBox;

namespace {

const QRgb grey = qRgb(128, 128, 128);
constexpr int photoWidth = 1200;
constexpr int photoHeight = 900;
// A 400 × 340 canvas shows the photo in a 400 × 300 frame at (0, 20): three pixels per point.
constexpr double scale = 3;
const QRectF frame(0, 20, 400, 300);

struct Fixture
{
    testsupport::TempDir dir;
    QString photoPath =
        fixtures::write(fixtures::uniform(photoWidth, photoHeight, {128, 128, 128}), dir.file("photo.png"));
    QString picturePath = fixtures::write(fixtures::uniform(200, 100, {255, 0, 0}), dir.file("mark.png"));
};

Fixture &fixture()
{
    static Fixture shared;
    return shared;
}

std::shared_ptr<KVWatermark> mark(KVWatermarkType type, double angle, const QPointF &position)
{
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setType(type);
    watermark->setText(QStringLiteral("Korvane Mark"));
    watermark->setFontName(QStringLiteral("DejaVuSans"));
    watermark->setFontSize(90);
    watermark->setFontColor({1, 0, 0, 1});
    watermark->setOpacity(1);
    watermark->setRotationAngle(angle);
    watermark->setRelativePosition(position);
    if (type == KVWatermarkType::image) {
        watermark->setImagePath(fixture().picturePath);
        watermark->setImageWidth(240);
        watermark->setImageHeight(150);
        watermark->setConstrainsImageProportions(false);
    }
    return watermark;
}

QImage batchOutput(const KVWatermark &watermark)
{
    const platform::Image photo(fixtures::uniform(photoWidth, photoHeight, {128, 128, 128}));
    return KVImageProcessor::shared().applyWatermark(watermark, photo, fixture().photoPath).toQImage();
}

// The canvas drawn with the watermark on it, and the photo as the canvas shows it.
QImage canvasDrawing(const std::shared_ptr<KVWatermark> &watermark, KVPreviewView &canvas)
{
    canvas.resize(400, 340);
    QImage shown(400, 300, QImage::Format_RGB32);
    shown.fill(grey);
    canvas.showPhoto(shown, QSizeF(photoWidth, photoHeight), fixture().photoPath);
    canvas.addGraphicFor(watermark, 0, false);
    QImage drawing(canvas.size(), QImage::Format_RGB32);
    drawing.fill(Qt::black);
    canvas.render(&drawing);
    return drawing.copy(frame.toRect());
}

// The canvas's box in photo pixels.
QRectF inPhotoPixels(const QRect &canvasBox)
{
    return {
        canvasBox.x() * scale, canvasBox.y() * scale, canvasBox.width() * scale, canvasBox.height() * scale};
}

// The centre of the ink, weighted by how far each pixel turned red, in the image's pixels.
QPointF inkCentre(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    QPointF weighted;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double weight = std::max(0, qRed(line[x]) - qGreen(line[x]));
            sum += weight;
            weighted += QPointF(x + 0.5, y + 0.5) * weight;
        }
    }
    return sum > 0 ? weighted / sum : QPointF();
}

struct Placement
{
    const char *name;
    QPointF position;
    /// Whether part of the mark lies off the photo. Where the photo's edge cuts a turned mark,
    /// a fraction of a pixel decides how far the cut ink reaches along the edge; there the centre
    /// of the ink is compared instead of its box.
    bool cut = false;
};

const Placement placements[] = {
    {"top left", {0, 0}},
    {"top right", {1, 0}},
    {"bottom left", {0, 1}},
    {"bottom right", {1, 1}},
    {"centre", {0.5, 0.5}},
    {"off the left and top", {-0.4, -0.3}, true},
    {"off the right and bottom", {1.3, 1.45}, true},
};

const double angles[] = {0, 30, 90, 200, -45};

void expectSameBox(KVWatermarkType type)
{
    for (const double angle : angles) {
        for (const Placement &placement : placements) {
            SCOPED_TRACE(testing::Message() << placement.name << " at " << angle << " degrees");
            const std::shared_ptr<KVWatermark> watermark = mark(type, angle, placement.position);
            const QImage batchImage = batchOutput(*watermark);
            const QRect batch = changedBox(batchImage, grey, 60);
            KVPreviewView canvas;
            const QImage previewImage = canvasDrawing(watermark, canvas);
            const QRectF preview = inPhotoPixels(changedBox(previewImage, grey, 60));
            ASSERT_FALSE(batch.isEmpty());
            ASSERT_FALSE(preview.isEmpty());
            // One canvas pixel, plus the half pixel by which either side's edge pixels may fade.
            const double tolerance = scale + 1.5;
            if (placement.cut) {
                const QPointF previewCentre = inkCentre(previewImage) * scale;
                const QPointF batchCentre = inkCentre(batchImage);
                EXPECT_NEAR(previewCentre.x(), batchCentre.x(), scale);
                EXPECT_NEAR(previewCentre.y(), batchCentre.y(), scale);
                continue;
            }
            EXPECT_NEAR(preview.left(), batch.left(), tolerance);
            EXPECT_NEAR(preview.top(), batch.top(), tolerance);
            EXPECT_NEAR(preview.left() + preview.width(), batch.left() + batch.width(), tolerance);
            EXPECT_NEAR(preview.top() + preview.height(), batch.top() + batch.height(), tolerance);
        }
    }
}

} // namespace

TEST(PreviewMatchesBatch, TextMarksCoverTheSameBox)
{
    expectSameBox(KVWatermarkType::text);
}

TEST(PreviewMatchesBatch, DateStampsCoverTheSameBox)
{
    expectSameBox(KVWatermarkType::datestamp);
}

TEST(PreviewMatchesBatch, ImageMarksCoverTheSameBox)
{
    expectSameBox(KVWatermarkType::image);
}

TEST(PreviewMatchesBatch, ScriptLatticeLinesUpWithTheBatch)
{
    // The batch's pattern scaled to the canvas differs from the canvas's own far less than a
    // lattice turned a few degrees off does.
    const auto difference = [](const QImage &a, const QImage &b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                sum += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y)));
        }
        return sum / (a.width() * a.height());
    };
    for (const double angle : {0.0, 30.0, -45.0}) {
        SCOPED_TRACE(angle);
        const std::shared_ptr<KVWatermark> watermark = mark(KVWatermarkType::script, angle, {0.5, 0.5});
        const QImage batch =
            batchOutput(*watermark).scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        KVPreviewView canvas;
        const QImage preview = canvasDrawing(watermark, canvas).convertToFormat(batch.format());
        KVPreviewView turnedCanvas;
        const QImage turned =
            canvasDrawing(mark(KVWatermarkType::script, angle + 4, {0.5, 0.5}), turnedCanvas)
                .convertToFormat(batch.format());
        EXPECT_LT(difference(preview, batch) * 3, difference(turned, batch));
    }
}

// An old preset may have kept its watermark's picture without the file it came from. That picture
// is the mark's: the batch writes it where the canvas shows it.
TEST(PreviewMatchesBatch, APictureStoredWithoutItsPathIsDrawnOnBothSides)
{
    QFile picture(fixture().picturePath);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QVariantMap old {{"addWatermarkKey", true}, {"wTypeSelectedIndexKey", 1}, {"opacityKey", 100},
        {"watermarkPositionKeyX", 37}, {"watermarkPositionKeyY", 37},
        {"watermarkImageDataKey", picture.readAll()}};
    const KVPresetConfiguration applied = KVPresetConfiguration::fromPresetDictionary(
        KVOldPresetImport::convertOldPreset("Logo", old, 0, platform::FontRegistry::shared()));
    ASSERT_EQ(applied.watermarks.size(), 1);
    ASSERT_FALSE(applied.watermarks[0]->imagePath());

    const std::shared_ptr<const KVBatchSettings> batch = KVBatchSettings::snapshot(applied, {}, true);
    const platform::Image photo(fixtures::uniform(photoWidth, photoHeight, {128, 128, 128}));
    const QImage batchImage =
        KVImageProcessor::shared()
            .applyWatermark(*batch->watermarks[0], photo, fixture().photoPath, batch->watermarkPictures.get())
            .toQImage();
    KVPreviewView canvas;
    const QImage previewImage = canvasDrawing(applied.watermarks[0], canvas);
    // The red picture, 200 × 100 pixels in the middle of the photo, on both sides.
    EXPECT_EQ(changedBox(batchImage, grey, 60), QRect(500, 400, 200, 100));
    const QPointF centre(photoWidth / 2.0, photoHeight / 2.0);
    EXPECT_NEAR((inkCentre(previewImage) * scale - centre).manhattanLength(), 0, scale);
    EXPECT_NEAR((inkCentre(batchImage) - centre).manhattanLength(), 0, 1);
}

// A logo with a colour profile of its own comes out in the photo's colours, converted from its
// profile; the canvas shows the photo as the file holds it, and the logo as the output will.
TEST(PreviewMatchesBatch, APictureWithItsOwnProfileShowsTheColoursTheOutputHolds)
{
    const QByteArray p3 = fixtures::displayP3Profile();
    const QByteArray srgb = fixtures::srgbProfile();
    ASSERT_FALSE(p3.isEmpty());
    const struct
    {
        const char *name;
        QByteArray photoProfile;
        QByteArray logoProfile;
    } cases[] = {
        {"P3 logo, photo without a profile", {}, p3},
        {"P3 logo, photo in sRGB", srgb, p3},
        {"sRGB logo, photo in P3", p3, srgb},
    };
    const auto tagged = [](const vips::VImage &image, const QByteArray &profile) {
        return profile.isEmpty() ? image : fixtures::withProfile(image, profile);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString photoPath = fixtures::write(
            tagged(fixtures::uniform(photoWidth, photoHeight, {128, 128, 128}), c.photoProfile),
            dir.file("photo.png"));
        const std::shared_ptr<KVWatermark> watermark = mark(KVWatermarkType::image, 0, {0.5, 0.5});
        watermark->setImagePath(fixtures::write(
            tagged(fixtures::uniform(200, 100, {100, 170, 120}), c.logoProfile), dir.file("logo.png")));

        KVSettings settings;
        settings.watermarks = {watermark};
        testsupport::TempDir output;
        KVImageProcessingOperation batch(photoPath, 0, output.path(),
            KVBatchSettings::snapshot(settings, {}, true), std::make_shared<KVOutputReservations>(), {}, {});
        batch.main();
        const std::optional<platform::ImageSource> written =
            platform::ImageSource::open(output.file(QStringLiteral("photo.png")));
        ASSERT_TRUE(written);
        const QImage outputImage = written->image()->toQImage();
        const QColor inOutput = outputImage.pixelColor(photoWidth / 2, photoHeight / 2);
        EXPECT_NE(inOutput, QColor(100, 170, 120)) << "the output holds the logo's colours converted";

        // The mark is added while the photo is shown, or before, and takes the photo's colour
        // space when it comes.
        for (const bool markFirst : {false, true}) {
            SCOPED_TRACE(markFirst ? "mark added first" : "photo shown first");
            KVPreviewView canvas;
            canvas.resize(400, 340);
            if (markFirst)
                canvas.addGraphicFor(watermark, 0, false);
            KVPreviewRequest request {photoPath, 0, 1};
            KVPreviewRefresh refresh(&canvas, [&] { return request; });
            refresh.changePreview();
            ASSERT_TRUE(
                testsupport::waitUntil([&] { return refresh.state().kind == KVPreviewState::Kind::photo; }));
            if (!markFirst)
                canvas.addGraphicFor(watermark, 0, false);
            QImage drawing(canvas.size(), QImage::Format_RGB32);
            canvas.render(&drawing);
            const QColor inPreview = drawing.pixelColor(frame.center().toPoint());
            EXPECT_NEAR(inPreview.red(), inOutput.red(), 2);
            EXPECT_NEAR(inPreview.green(), inOutput.green(), 2);
            EXPECT_NEAR(inPreview.blue(), inOutput.blue(), 2);
            // The photo itself, as its file holds it, on both sides.
            EXPECT_EQ(
                drawing.pixelColor(frame.topLeft().toPoint() + QPoint(2, 2)), outputImage.pixelColor(6, 6));
        }
    }
}
