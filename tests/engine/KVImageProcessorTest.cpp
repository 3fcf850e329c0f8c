/*
 * Checks how the shared KVImageProcessor draws image, text and date-stamp watermarks onto photos.
 * Most tests build a mark with the helpers below, apply it to a uniform grey photo and read back
 * the box of pixels that differ from that grey, so each expected rectangle is where the mark
 * landed. Image marks come from red or red-and-blue picture files written into a temporary
 * directory, and text marks use DejaVuSans in opaque red. The last test repeats a text mark's
 * placement on a half-scale canvas using the layout, box, placement and painting functions from
 * watermarkText and watermarkGeometry, then compares the two boxes.
 */
#include "engine/KVImageProcessor.h"

#include "engine/WatermarkText.h"
#include "model/WatermarkGeometry.h"
#include "platform/DateStyleFormatter.h"

#include "support/ImageFixtures.h"
#include "support/InkBox.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using testsupport::changedBox;

namespace {

// The fill of greyPhoto; markBox compares every result against this value, so the two must stay
// equal.
const QRgb grey = qRgb(128, 128, 128);

// Defaults to 400 × 300, the size that all the hand-computed boxes below assume.
platform::Image greyPhoto(int width = 400, int height = 300)
{
    return platform::Image(fixtures::uniform(width, height, {128, 128, 128}));
}

// A picture file: opaque red, or red on the left half and blue on the right.
QString pictureFile(const testsupport::TempDir &dir, int width, int height, bool twoColours = false,
    const QString &name = QStringLiteral("mark.png"))
{
    vips::VImage picture = fixtures::uniform(width, height, {255, 0, 0});
    // With two colours, the right half from x = width / 2 is overwritten in blue, so a 60-pixel
    // picture is red over x 0..29 and blue over 30..59.
    if (twoColours)
        picture = picture.insert(fixtures::uniform(width / 2, height, {0, 0, 255}), width / 2, 0);
    return fixtures::write(picture, dir.file(name));
}

// Full opacity and no proportion constraint make the stored width and height the drawn size
// exactly, with pure red pixels; tests that need the constraint turn it back on.
KVWatermark imageWatermark(const QString &path, double width, double height)
{
    KVWatermark watermark;
    watermark.setType(KVWatermarkType::image);
    watermark.setImagePath(path);
    watermark.setImageWidth(width);
    watermark.setImageHeight(height);
    watermark.setOpacity(1);
    watermark.setConstrainsImageProportions(false);
    return watermark;
}

// The type is left as constructed, and the text tests expect such a mark to draw its text. Opaque
// red at full opacity makes the glyphs stand out clearly from the grey photo.
KVWatermark textWatermark(const QString &text, double size = 30)
{
    KVWatermark watermark;
    watermark.setText(text);
    watermark.setFontName(QStringLiteral("DejaVuSans"));
    watermark.setFontSize(size);
    watermark.setFontColor({1, 0, 0, 1});
    watermark.setOpacity(1);
    return watermark;
}

// The path is handed through as the photo's file, which is where date stamps read their date from.
// Every application must keep the photo's size, whatever the mark.
QImage apply(const KVWatermark &watermark, const platform::Image &photo, const QString &path = QString())
{
    const platform::Image result = KVImageProcessor::shared().applyWatermark(watermark, photo, path);
    EXPECT_EQ(result.size(), photo.size());
    return result.toQImage();
}

// Bounding box of the pixels changed from grey, in photo pixels with y counted from the top; the 8
// is passed straight to changedBox.
QRect markBox(const KVWatermark &watermark, const platform::Image &photo = greyPhoto())
{
    return changedBox(apply(watermark, photo), grey, 8);
}

} // namespace

TEST(KVImageProcessor, PlacesTheTurnedMarkByItsRelativePosition)
{
    const testsupport::TempDir dir;
    const QString red = pictureFile(dir, 40, 20);
    struct Case
    {
        const char *name;
        std::optional<QPointF> relative;
        double angle;
        QRect expected; // on the 400 × 300 photo, y from the top
    };
    // The 40 × 20 mark has 360 pixels of free width and 280 of free height, so inside [0, 1] its
    // left edge is x × 360 and its top is y × 280: 0.25 gives 90 and 0.5 gives 140. Past either
    // end, the overrun counts in mark widths: 1.25 puts 10 of the 40 pixels beyond the right edge,
    // leaving 370..399 visible. A turn of ±90 degrees places the 20 × 40 turned box instead,
    // either centred at (190, 130) or at the bottom right at (380, 260).
    const Case cases[] = {
        {"absent: centred", std::nullopt, 0, {180, 140, 40, 20}},
        {"(0, 0): top left", QPointF(0, 0), 0, {0, 0, 40, 20}},
        {"(1, 1): bottom right", QPointF(1, 1), 0, {360, 280, 40, 20}},
        {"a fraction of the free width", QPointF(0.25, 0.5), 0, {90, 140, 40, 20}},
        {"x 1.25: a quarter of the mark beyond the right edge", QPointF(1.25, 0.5), 0, {370, 140, 30, 20}},
        {"x -0.5: half the mark beyond the left edge", QPointF(-0.5, 0), 0, {0, 0, 20, 20}},
        {"turned by 90 degrees: the box is tall", std::nullopt, 90, {190, 130, 20, 40}},
        {"turned and placed bottom right", QPointF(1, 1), -90, {380, 260, 20, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KVWatermark watermark = imageWatermark(red, 40, 20);
        watermark.setRelativePosition(c.relative);
        watermark.setRotationAngle(c.angle);
        EXPECT_EQ(markBox(watermark), c.expected);
    }
}

TEST(KVImageProcessor, MarkLargerThanThePhotoIsCentredAndCropped)
{
    const testsupport::TempDir dir;
    // 600 pixels wide on a 400-pixel photo: red on the left half, blue on the right.
    const QImage result = apply(imageWatermark(pictureFile(dir, 60, 40, true), 600, 400), greyPhoto());
    EXPECT_EQ(changedBox(result, grey, 8), QRect(0, 0, 400, 300));
    // The mark's middle falls on the photo's middle.
    EXPECT_EQ(result.pixel(140, 150), qRgb(255, 0, 0));
    EXPECT_EQ(result.pixel(260, 150), qRgb(0, 0, 255));
    EXPECT_EQ(result.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(result.pixel(399, 299), qRgb(0, 0, 255));
}

TEST(KVImageProcessor, ImageMarkSizesFixedAndProportional)
{
    const testsupport::TempDir dir;
    const QString red = pictureFile(dir, 40, 20);
    struct Case
    {
        const char *name;
        QSizeF stored; // imageWidth × imageHeight
        bool proportional;
        bool toWidth;
        double proportion;
        bool constrains;
        QSize expected;
    };
    // On the 800 × 600 photo, a constrained 100 × 30 mark keeps its height and takes the picture's
    // 2:1 ratio, giving 60 × 30. A quarter of the width is 200 pixels, and the stored 300 × 200
    // sizes give a height of 200 × 200 / 300 = 133; when constrained, that height then sets the
    // width at twice 133, which is 266. Half the height is 300, and the stored ratio widens it to
    // 450.
    const Case cases[] = {
        {"the picture's own size: not scaled", {40, 20}, false, true, 0, false, {40, 20}},
        {"fixed size", {100, 30}, false, true, 0, false, {100, 30}},
        {"fixed, keeping the picture's proportions: the height decides", {100, 30}, false, true, 0, true,
            {60, 30}},
        {"0.25 of the width, the height by the stored sizes", {300, 200}, true, true, 0.25, false,
            {200, 133}},
        {"0.25 of the width, keeping proportions", {300, 200}, true, true, 0.25, true, {266, 133}},
        {"0.5 of the height", {300, 200}, true, false, 0.5, false, {450, 300}},
    };
    const platform::Image photo = greyPhoto(800, 600);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KVWatermark watermark = imageWatermark(red, c.stored.width(), c.stored.height());
        watermark.setAdjustsSizeProportionallyToImage(c.proportional);
        watermark.setIsProportionalToWidth(c.toWidth);
        watermark.setSizeProportion(c.proportion);
        watermark.setConstrainsImageProportions(c.constrains);
        // Anchored at the top-left corner, every mark here, up to 450 × 300, lies wholly on the
        // photo, so its box shows the full size.
        watermark.setRelativePosition(QPointF(0, 0));
        EXPECT_EQ(markBox(watermark, photo).size(), c.expected);
    }
}

TEST(KVImageProcessor, PictureFromItsStoredCopyOrFileTurnedUpright)
{
    const testsupport::TempDir dir;
    const QString red = pictureFile(dir, 40, 20);
    QFile file(red);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The stored copy wins over a missing file; a damaged copy falls back to the file.
    KVWatermark fromData = imageWatermark(dir.file(QStringLiteral("gone.png")), 40, 20);
    // The path names a file that does not exist, so only the stored bytes can supply the 40 × 20
    // mark, centred at (180, 140).
    fromData.setImageData(bytes);
    EXPECT_EQ(markBox(fromData), QRect(180, 140, 40, 20));
    KVWatermark dataWithoutPath = fromData;
    dataWithoutPath.setImagePath(std::nullopt);
    EXPECT_EQ(markBox(dataWithoutPath), QRect(180, 140, 40, 20));
    // Undecodable bytes alongside a readable file: the file is drawn instead.
    KVWatermark damagedData = imageWatermark(red, 40, 20);
    damagedData.setImageData(QByteArray("not an image"));
    EXPECT_EQ(markBox(damagedData), QRect(180, 140, 40, 20));

    // A picture stored sideways (orientation 6) is 20 × 40 upright, its own size: not scaled.
    const QString sideways =
        fixtures::write(fixtures::uniform(40, 20, {255, 0, 0}), dir.file(QStringLiteral("s.jpg")));
    // Orientation 6 turns the 40 × 20 stored raster into 20 × 40 upright, so asking for 20 × 40
    // matches the picture's upright size and gives the centred box (190, 130, 20, 40).
    fixtures::writeExif(sideways, {}, 6);
    EXPECT_EQ(markBox(imageWatermark(sideways, 20, 40)), QRect(190, 130, 20, 40));

    // Nothing to draw: the photo comes back unchanged.
    const platform::Image photo = greyPhoto();
    const QImage unchanged = photo.toQImage();
    KVWatermark nothing = imageWatermark(dir.file(QStringLiteral("gone.png")), 40, 20);
    EXPECT_EQ(apply(nothing, photo), unchanged);
    nothing.setImageData(QByteArray("not an image"));
    EXPECT_EQ(apply(nothing, photo), unchanged);
    // A zero width, a NaN height and a width of 1e9 each draw nothing, even though the picture
    // file is readable.
    EXPECT_EQ(apply(imageWatermark(red, 0, 20), photo), unchanged);
    EXPECT_EQ(apply(imageWatermark(red, 40, std::nan("")), photo), unchanged);
    EXPECT_EQ(apply(imageWatermark(red, 1e9, 20), photo), unchanged);
}

TEST(KVImageProcessor, OpacityFadesImageAndTextMarks)
{
    const testsupport::TempDir dir;
    KVWatermark image = imageWatermark(pictureFile(dir, 40, 20), 40, 20);
    image.setOpacity(0.5);
    // Half-opaque red over grey 128 gives red 0.5 × 255 + 0.5 × 128 ≈ 192 and green 0.5 × 0 + 0.5
    // × 128 = 64 at the mark's centre.
    const QRgb faded = apply(image, greyPhoto()).pixel(200, 150);
    EXPECT_NEAR(qRed(faded), 192, 2);
    EXPECT_NEAR(qGreen(faded), 64, 2);

    // A block glyph in half-transparent blue; the colour's own alpha plays no part.
    KVWatermark text = textWatermark(QStringLiteral("█"), 60);
    // If the colour's alpha of 0.1 counted, the blue would be faint; the expected 192 blue and 64
    // red match an opacity of 0.5 alone.
    text.setFontColor({0, 0, 1, 0.1f});
    text.setOpacity(0.5);
    const QRgb tinted = apply(text, greyPhoto()).pixel(200, 150);
    EXPECT_NEAR(qRed(tinted), 64, 2);
    EXPECT_NEAR(qBlue(tinted), 192, 2);
    // Opacities out of range are clamped.
    image.setOpacity(7);
    // Opacity 7 acts as 1, so the centre is pure red with no trace of the grey.
    EXPECT_EQ(apply(image, greyPhoto()).pixel(200, 150), qRgb(255, 0, 0));
}

TEST(KVImageProcessor, TextMarksFollowTheirBoxAndTurn)
{
    // A 14-character line at size 30 must be more than three times as wide as it is tall, and
    // centred on x = 200 within 3 pixels.
    const QRect wide = markBox(textWatermark(QStringLiteral("Wide text mark")));
    ASSERT_FALSE(wide.isEmpty());
    EXPECT_GT(wide.width(), 3 * wide.height());
    EXPECT_NEAR(wide.center().x(), 200, 3);

    // Turned by 90 degrees, a wide text becomes a tall mark, still centred.
    KVWatermark turned = textWatermark(QStringLiteral("Wide text mark"));
    // The turned box swaps the unturned box's width and height within 3 pixels and stays
    // vertically centred on y = 150.
    turned.setRotationAngle(90);
    const QRect tall = markBox(turned);
    EXPECT_NEAR(tall.height(), wide.width(), 3);
    EXPECT_NEAR(tall.width(), wide.height(), 3);
    EXPECT_NEAR(tall.center().y(), 150, 3);

    // (0, 0) is the top-left corner: the glyphs start just inside it.
    KVWatermark corner = textWatermark(QStringLiteral("Top left"));
    // The ink may start a few pixels inside the corner, at most 4 from the left and 12 from the
    // top, because the glyphs do not fill the text box to its edges.
    corner.setRelativePosition(QPointF(0, 0));
    const QRect topLeft = markBox(corner);
    EXPECT_LE(topLeft.left(), 4);
    EXPECT_LE(topLeft.top(), 12);
    corner.setRelativePosition(QPointF(1, 1));
    const QRect bottomRight = markBox(corner);
    EXPECT_GE(bottomRight.right(), 394);
    EXPECT_GE(bottomRight.bottom(), 288); // descender space below the baseline

    // Proportional text fills the asked share of the photo's width.
    KVWatermark half = textWatermark(QStringLiteral("HHHHHH"));
    // A proportion of 0.5 of the 400-pixel width asks for 200 pixels of text, and the ink must
    // land within 8 pixels of that.
    half.setAdjustsSizeProportionallyToImage(true);
    half.setSizeProportion(0.5);
    EXPECT_NEAR(markBox(half).width(), 200, 8);
}

TEST(KVImageProcessor, DateStampPrintsThePhotoDateElseNow)
{
    const testsupport::TempDir dir;
    const QString dated =
        fixtures::write(fixtures::uniform(8, 8, {0, 0, 0}), dir.file(QStringLiteral("d.jpg")));
    // The photo's date comes from the Exif DateTimeDigitized tag: 5 January 2024 at 10:00.
    fixtures::writeExif(dated, {{"Exif.Photo.DateTimeDigitized", "2024:01:05 10:00:00"}});
    const QString medium = watermarkText::dateStampText(dated, 2);
    EXPECT_EQ(medium,
        platform::DateStyleFormatter::dateStampText(
            QDateTime(QDate(2024, 1, 5), QTime(10, 0)), platform::DateStyle::medium));
    // When the en_US locale is given, style 2 prints the month in capitals: JAN 5, 2024.
    EXPECT_EQ(watermarkText::dateStampText(dated, 2, QStringLiteral("en_US")), QStringLiteral("JAN 5, 2024"));

    KVWatermark stamp = textWatermark(QString());
    stamp.setType(KVWatermarkType::datestamp);
    stamp.setDateStyle(2);
    // The date stamp is compared pixel for pixel with a plain text mark of the same words, so it
    // must be laid out and drawn exactly like text.
    EXPECT_EQ(apply(stamp, greyPhoto(), dated), apply(textWatermark(medium), greyPhoto()));

    // A file without a date (here: no file at all) prints today.
    const QString missing = dir.file(QStringLiteral("missing.jpg"));
    // Style 1 is checked against shortStyle here, just as style 2 was checked against medium
    // above.
    stamp.setDateStyle(1);
    const QString today = platform::DateStyleFormatter::dateStampText(
        QDateTime::currentDateTime(), platform::DateStyle::shortStyle);
    EXPECT_EQ(watermarkText::dateStampText(missing, 1), today);
    EXPECT_EQ(apply(stamp, greyPhoto(), missing), apply(textWatermark(today), greyPhoto()));
}

TEST(KVImageProcessor, LeavesThePhotoUnchangedWhenThereIsNothingToDraw)
{
    const platform::Image photo = greyPhoto();
    const QImage unchanged = photo.toQImage();
    KVWatermark unknownType = textWatermark(QStringLiteral("Text"));
    // Each mark in this list must leave the photo exactly as it was. The list holds a type value
    // of 7, a proportion of 0, a proportionally sized zero-width space, a date stamp with style 0,
    // a mark at relative x 3, a font size of 0.01, and an underlined text made only of spaces and
    // a line break.
    unknownType.setType(KVWatermarkType(7));
    KVWatermark proportionZero = textWatermark(QStringLiteral("Text"));
    proportionZero.setAdjustsSizeProportionallyToImage(true);
    proportionZero.setSizeProportion(0);
    KVWatermark zeroWidth = textWatermark(QStringLiteral("\u200B"));
    zeroWidth.setAdjustsSizeProportionallyToImage(true);
    KVWatermark noDateStyle = textWatermark(QString());
    noDateStyle.setType(KVWatermarkType::datestamp);
    noDateStyle.setDateStyle(0);
    KVWatermark offThePhoto = textWatermark(QStringLiteral("Text"));
    offThePhoto.setRelativePosition(QPointF(3, 0.5));
    KVWatermark tiny = textWatermark(QStringLiteral("Text"), 0.01);
    // A blank text does not take effect: not even its underline is drawn.
    KVWatermark blankUnderlined = textWatermark(QStringLiteral("   \n "));
    blankUnderlined.setIsUnderline(true);

    // All seven applications are timed together, so degenerate inputs such as the 0.01 font or
    // proportion 0 must not keep the processor busy for long.
    const auto start = std::chrono::steady_clock::now();
    for (const KVWatermark &watermark :
        {unknownType, proportionZero, zeroWidth, noDateStyle, offThePhoto, tiny, blankUnderlined})
        EXPECT_EQ(apply(watermark, photo), unchanged);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A mark that lies wholly outside the photo is no mark drawn: the photo comes back unchanged and
// the reason says so, for the photo to fail. Only the mark itself counts, not its turned box, and
// a mark may lie outside one photo and over another of another size.
TEST(KVImageProcessor, AMarkWhollyOutsideThePhotoFailsIt)
{
    const testsupport::TempDir dir;
    const QString red = pictureFile(dir, 40, 20);
    // Returns a copy of the mark with its relative position and turn set, leaving the marks shared
    // between cases unchanged.
    const auto placed = [](KVWatermark watermark, QPointF relative, double angle = 0) {
        watermark.setRelativePosition(relative);
        watermark.setRotationAngle(angle);
        return watermark;
    };
    KVWatermark stamp = textWatermark(QString());
    stamp.setType(KVWatermarkType::datestamp);
    stamp.setDateStyle(2);
    const KVWatermark longText = textWatermark(QStringLiteral("Korvane Korvane Korvane Korvane"), 40);
    // A relative x of -0.9 puts 0.9 of the 40-pixel mark, 36 pixels, past the left edge by the
    // overrun rule, so 4 pixels remain on the photo and the mark is drawn. A y of -1.5 places the
    // image from -30 to -10, wholly above the top, and (2, 0.5) puts the stamp wholly past the
    // right edge.
    const struct
    {
        const char *name;
        KVWatermark watermark;
        QSize photo;
        /// A word of the reason; none when the mark is drawn.
        const char *reason;
    } cases[] = {
        {"text past the top-left corner", placed(textWatermark(QStringLiteral("Text")), {-1, -1}), {400, 300},
            "text watermark"},
        {"date stamp past the right edge", placed(stamp, {2, 0.5}), {400, 300}, "date stamp"},
        {"image above the photo", placed(imageWatermark(red, 40, 20), {0.5, -1.5}), {400, 300},
            "image watermark"},
        {"image a tenth over the left edge", placed(imageWatermark(red, 40, 20), {-0.9, 0.5}), {400, 300},
            nullptr},
        // Turned across the top-left corner: its turned box reaches over a small photo, the mark
        // passes beside it; over a larger photo the same box holds the mark's middle.
        {"long text turned across a small photo's corner", placed(longText, {0, 0}, -45), {100, 100},
            "text watermark"},
        {"the same on a larger photo", placed(longText, {0, 0}, -45), {1000, 1000}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Image photo = greyPhoto(c.photo.width(), c.photo.height());
        // The last argument receives the reason text, which must stay empty whenever the mark is
        // drawn.
        QString failure;
        const QImage result = KVImageProcessor::shared()
                                  .applyWatermark(c.watermark, photo, QString(), nullptr, &failure)
                                  .toQImage();
        // The reason must contain both a word naming the mark's kind and the word outside, and the
        // photo must come back untouched.
        if (c.reason) {
            EXPECT_TRUE(
                failure.contains(QString::fromUtf8(c.reason)) && failure.contains(QStringLiteral("outside")))
                << failure.toStdString();
            EXPECT_EQ(result, photo.toQImage());
        } else {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_NE(result, photo.toQImage());
        }
    }
}

TEST(KVImageProcessor, KeepsThePhotosAlphaAndColoursAGreyPhoto)
{
    // A transparent photo gains the mark's opacity only where the mark is.
    const platform::Image clear(fixtures::uniform(200, 100, {10, 20, 30, 0}));
    KVWatermark text = textWatermark(QStringLiteral("█"), 40);
    text.setOpacity(0.5);
    const platform::Image onClear = KVImageProcessor::shared().applyWatermark(text, clear, QString());
    ASSERT_TRUE(onClear.hasAlpha());
    // Where the block glyph lies, the colour is the mark's own red and the alpha is half of 255,
    // rounded to 128; at (2, 2), away from the glyph, the alpha stays 0.
    EXPECT_EQ(fixtures::pixel(onClear, 100, 50), (std::vector<double> {255, 0, 0, 128}));
    EXPECT_EQ(fixtures::pixel(onClear, 2, 2)[3], 0);

    // A grey photo under a red mark becomes a colour photo.
    const platform::Image grey(
        fixtures::uniform(200, 100, {128}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W));
    // The one-band B_W photo comes back as RGB, and its centre mixes red with grey 128 at opacity
    // 0.5 to about (192, 64).
    const platform::Image onGrey = KVImageProcessor::shared().applyWatermark(text, grey, QString());
    EXPECT_EQ(onGrey.pixelFormat().colorModel, platform::ColorModel::rgb);
    const std::vector<double> centre = fixtures::pixel(onGrey, 100, 50);
    EXPECT_NEAR(centre[0], 192, 2);
    EXPECT_NEAR(centre[1], 64, 2);
}

TEST(KVImageProcessor, TextMarkPaintedAtAnotherScaleCoversTheSameBox)
{
    // The preview paints marks with the shared functions on a canvas scaled down; the box it
    // shows must be the output's box at that scale.
    const platform::Image photo = greyPhoto(400, 300);
    for (const double angle : {0.0, 30.0, 90.0, 200.0}) {
        SCOPED_TRACE(angle);
        KVWatermark watermark = textWatermark(QStringLiteral("Same place\nsame size"), 31.7);
        watermark.setRotationAngle(angle);
        watermark.setRelativePosition(QPointF(0.2, 0.7));
        const QRect output = markBox(watermark, photo);

        // This computes, from the photo's size, the same layout, turned box and placement that the
        // processor uses at full size. It then paints them on a 200 × 150 canvas, half the 400 ×
        // 300 photo, through a painter scaled by one half.
        const std::optional<platform::TextLayout> layout =
            watermarkText::markLayout(watermark, watermark.text(), photo.size());
        ASSERT_TRUE(layout.has_value());
        const QSize box = watermarkText::markBox(*layout, angle);
        const QPoint at = watermarkGeometry::pixelPlacement(watermark.relativePosition(), photo.size(), box);
        QImage canvas(200, 150, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.scale(0.5, 0.5);
        watermarkText::paintMark(painter, *layout, at, angle, Qt::red);
        painter.end();
        // Each edge of the preview ink must lie within 1.5 pixels of half the output's matching
        // edge, at every angle including the 200-degree turn.
        const QRect preview = testsupport::inkBox(canvas, 8);
        EXPECT_NEAR(preview.left(), output.left() / 2.0, 1.5);
        EXPECT_NEAR(preview.top(), output.top() / 2.0, 1.5);
        EXPECT_NEAR(preview.right(), output.right() / 2.0, 1.5);
        EXPECT_NEAR(preview.bottom(), output.bottom() / 2.0, 1.5);
    }
}
