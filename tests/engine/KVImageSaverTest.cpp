/*
 * Checks that KVImageSaver::saveImage writes each bitmap type with the right quality, metadata,
 * orientation, colour space and profile, and that failed or cancelled saves return false and leave
 * no file behind. Each test loads a source through ImageSource into a Loaded pair of image and
 * save context, saves it, then reads the output back through readOutput, using libvips or, for
 * BMP, QImage. Metadata expectations come from KVMetadataPreparation::outputProperties for a
 * chosen set of kept kinds.
 */
#include "engine/KVImageSaver.h"
#include "engine/KVJpegTools.h"
#include "engine/KVMetadataPreparation.h"
#include "platform/ImageSource.h"

#include "support/BitmapFileTypes.h"
#include "support/ImageFixtures.h"
#include "support/MetadataFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using platform::BitmapFileType;
using platform::ImageProperties;
using testsupport::allBitmapFileTypes;
using testsupport::extensionOf;
using testsupport::TempDir;
using vips::VImage;
using Options = KVMetadataSettings::KVMetadataOptions;
namespace fixture = testsupport::fixture;

namespace {

// Holds the decoded image and a save context whose source format records where the image came
// from; tests adjust the context's quality, watermark flag or cancel check before saving.
struct Loaded
{
    platform::Image image;
    KVSaveContext context;
};

// Records a test failure and returns an empty Loaded when the file cannot be opened; a source that
// opens but does not decode yields a null image.
Loaded load(const QString &path)
{
    const std::optional<platform::ImageSource> source = platform::ImageSource::open(path);
    EXPECT_TRUE(source.has_value()) << path.toStdString();
    Loaded loaded;
    if (!source)
        return loaded;
    loaded.image = source->image().value_or(platform::Image());
    loaded.context.sourceFormat = source->info().format;
    return loaded;
}

// Returns the embedded ICC profile bytes, or an empty array when the image has none; get_typeof
// returns 0 for an absent field.
QByteArray profileOf(const VImage &image)
{
    if (image.get_typeof(VIPS_META_ICC_NAME) == 0)
        return QByteArray();
    size_t length = 0;
    const void *data = image.get_blob(VIPS_META_ICC_NAME, &length);
    return QByteArray(static_cast<const char *>(data), qsizetype(length));
}

// Returns the bytes of one of libvips' built-in profiles by name, or an empty array when it cannot
// be loaded. The error is cleared so that later libvips calls do not see it, and the blob's
// reference is dropped after the QByteArray has copied the bytes.
QByteArray builtInProfile(const char *name)
{
    VipsBlob *blob = nullptr;
    if (vips_profile_load(name, &blob, nullptr) != 0 || !blob) {
        vips_error_clear();
        return QByteArray();
    }
    size_t length = 0;
    const void *data = vips_blob_get(blob, &length);
    const QByteArray bytes(static_cast<const char *>(data), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

// Width, height, bands, the pixel at (x, y) and the embedded profile of an output file.
struct Output
{
    int width = 0;
    int height = 0;
    int bands = 0;
    std::vector<double> pixel;
    QByteArray profile;
};

// BMP is read through QImage, where a depth of 8 or less counts as one band and the pixel always
// has three values; other types are read through libvips, whose band count here excludes any
// alpha. BMP outputs never record a profile.
Output readOutput(const QString &path, BitmapFileType type, int x, int y)
{
    Output output;
    if (type == BitmapFileType::BMP) {
        const QImage image(path);
        output.width = image.width();
        output.height = image.height();
        output.bands = image.depth() <= 8 ? 1 : 3;
        const QColor c = image.pixelColor(x, y);
        output.pixel = {double(c.red()), double(c.green()), double(c.blue())};
        return output;
    }
    const VImage image = VImage::new_from_file(path.toUtf8().constData());
    output.width = image.width();
    output.height = image.height();
    output.bands = image.bands() - (image.has_alpha() ? 1 : 0);
    output.pixel = image.getpoint(x, y);
    output.profile = profileOf(image);
    return output;
}

} // namespace

TEST(KVImageSaver, QualityFractionsRoundToNearest)
{
    // In double arithmetic, 0.57 × 100 falls just below 57, as do 0.29 and 0.58 below their
    // percents, so these pairs catch truncation. Out-of-range fractions clamp to 1..100, and NaN
    // gives 80.
    const std::pair<double, int> cases[] = {{0.57, 57}, {0.29, 29}, {0.58, 58}, {0.8, 80}, {1.0, 100},
        {0.004, 1}, {1.7, 100}, {-1, 1}, {std::nan(""), 80}};
    for (const auto &[fraction, percent] : cases)
        EXPECT_EQ(KVImageSaver::jpegQualityPercent(fraction), percent) << fraction;

    TempDir dir;
    // The 0.57 quality set on the context must reach the JPEG encoder, so the written file's
    // estimated quality must be 57.
    Loaded source = load(fixtures::write(fixtures::uniform(24, 16, {200, 120, 40}), dir.file("source.png")));
    source.context.jpegQuality = 0.57;
    ASSERT_TRUE(KVImageSaver::saveImage(
        source.image, std::nullopt, dir.file("out.jpg"), BitmapFileType::JPEG, source.context));
    EXPECT_EQ(KVJpegTools::estimateJpegQuality(dir.file("out.jpg")), 57);
}

TEST(KVImageSaver, OutputMetadataForEveryCombinationOfKeptKinds)
{
    TempDir dir;
    const QString photo = testsupport::writePhotoWithMetadata(dir.file("photo.jpg"), 32, 24, 6);
    const ImageProperties sourceProperties = ImageProperties::readFromFile(photo);
    const Loaded source = load(photo);
    ASSERT_FALSE(source.image.isNull());

    for (qint64 kept = 0; kept <= 7; ++kept) {
        for (BitmapFileType type : {BitmapFileType::JPEG, BitmapFileType::TIFF, BitmapFileType::PNG}) {
            SCOPED_TRACE(QString("kept %1, %2").arg(kept).arg(extensionOf(type)).toStdString());
            const std::optional<double> quality =
                type == BitmapFileType::JPEG ? std::optional<double>(0.9) : std::nullopt;
            const std::optional<ImageProperties> properties =
                KVMetadataPreparation::outputProperties(sourceProperties, Options(kept), quality);
            const QString out = dir.file(QString("out-%1.%2").arg(kept).arg(extensionOf(type)));
            ASSERT_TRUE(KVImageSaver::saveImage(source.image, properties, out, type, source.context));
            const auto value = [&out](const char *key) { return testsupport::metadataValue(out, key); };

            const bool gps = kept & 1;
            const bool camera = kept & 2;
            const bool copyright = kept & 4;
            const bool iptcInFile = type != BitmapFileType::PNG;
            EXPECT_EQ(value("Exif.GPSInfo.GPSLatitudeRef"), gps ? "N" : "");
            EXPECT_EQ(value("Exif.Image.Make"), camera ? fixture::make : "");
            EXPECT_EQ(value("Exif.Image.Model"), camera ? fixture::model : "");
            EXPECT_EQ(value("Exif.Photo.BodySerialNumber"), camera ? fixture::serialNumber : "");
            EXPECT_EQ(value("Exif.Canon.OwnerName"), camera ? fixture::ownerName : "");
            EXPECT_EQ(value("Exif.Image.Copyright"), copyright ? fixture::copyright : "");
            EXPECT_EQ(value("Exif.Image.Artist"), copyright ? fixture::artist : "");
            EXPECT_EQ(
                value("Iptc.Application2.Copyright"), copyright && iptcInFile ? fixture::iptcCopyright : "");
            EXPECT_EQ(
                value("Iptc.Application2.Contact"), copyright && iptcInFile ? fixture::iptcContact : "");
            EXPECT_EQ(value("Xmp.dc.creator"), copyright ? fixture::xmpCreator : "");
            EXPECT_FALSE(testsupport::hasExifThumbnail(out));

            // JPEG and TIFF keep the stored layout and its orientation; PNG is written upright.
            const bool stored = type != BitmapFileType::PNG;
            const Output output = readOutput(out, type, 0, 0);
            EXPECT_EQ(output.width, stored ? 32 : 24);
            EXPECT_EQ(output.height, stored ? 24 : 32);
            EXPECT_EQ(value("Exif.Image.Orientation"), stored ? "6" : "1");
            if (kept != 0) {
                EXPECT_EQ(value("Xmp.tiff.Orientation"), stored ? "6" : "1");
            }
            // Pixel sizes, when written, describe the output.
            EXPECT_EQ(value("Exif.Photo.PixelXDimension"), camera ? QString::number(output.width) : "");
            EXPECT_EQ(value("Exif.Photo.PixelYDimension"), camera ? QString::number(output.height) : "");
        }
    }
}

TEST(KVImageSaver, OutputsWithoutOrientationAreWrittenUpright)
{
    TempDir dir;
    // A 4 × 2 stored raster whose pixels all differ, tagged with orientation 6 (quarter turn clockwise).
    const QString path = fixtures::write(fixtures::numbered(4, 2), dir.file("turned.tif"));
    fixtures::writeExif(path, {}, 6);
    const Loaded source = load(path);
    const std::optional<ImageProperties> properties =
        KVMetadataPreparation::outputProperties(ImageProperties::readFromFile(path), Options::all(), {});
    ASSERT_EQ(properties->orientation, 6);
    // keepsStoredOrientation decides for each type whether the 4 × 2 stored raster is written as
    // stored and tagged 6, or turned to 2 × 4.
    for (BitmapFileType type : allBitmapFileTypes) {
        SCOPED_TRACE(extensionOf(type));
        const QString out = dir.file(QString("out.%1").arg(extensionOf(type)));
        ASSERT_TRUE(KVImageSaver::saveImage(source.image, properties, out, type, source.context));
        const bool stored = KVImageSaver::keepsStoredOrientation(type);
        // Upright, the stored pixel (0, 1) = 20 lands top-left and the stored (0, 0) = 10 top-right.
        const Output topLeft = readOutput(out, type, 0, 0);
        EXPECT_EQ(topLeft.width, stored ? 4 : 2);
        EXPECT_EQ(topLeft.height, stored ? 2 : 4);
        // JPEG is lossy, so its pixel values may differ by up to 4; the other types must match
        // exactly after rounding.
        const double tolerance = type == BitmapFileType::JPEG ? 4 : 0.5;
        EXPECT_NEAR(topLeft.pixel[0], stored ? 10 : 20, tolerance);
        EXPECT_NEAR(readOutput(out, type, 1, 0).pixel[0], stored ? 11 : 10, tolerance);
    }
}

TEST(KVImageSaver, ColourSpacesAndProfiles)
{
    TempDir dir;
    const QByteArray srgb = builtInProfile("srgb");
    ASSERT_FALSE(srgb.isEmpty());
    // Falls back to sRGB when libvips has no p3 profile, so the byte-for-byte profile check still
    // runs.
    QByteArray wide = builtInProfile("p3");
    if (wide.isEmpty())
        wide = srgb;

    // A CMYK JPEG becomes sRGB with the sRGB profile, whatever the output type.
    const VImage orange = fixtures::uniform(16, 16, {230, 120, 30});
    // Converts the orange through libvips' built-in CMYK profile, so the saver receives a CMYK
    // JPEG.
    const QString cmyk = fixtures::write(orange.icc_transform("cmyk"), dir.file("cmyk.jpg"));
    // An RGB photo with a wide-gamut profile keeps its profile byte for byte.
    VImage tagged = fixtures::uniform(16, 16, {230, 120, 30}).copy();
    vips_image_set_blob_copy(tagged.get_image(), VIPS_META_ICC_NAME, wide.constData(), size_t(wide.size()));
    const QString wideGamut = fixtures::write(tagged, dir.file("wide.png"));
    // Grey photos stay grey without an effective watermark, with their depth.
    const QString grey8 = fixtures::write(
        fixtures::uniform(16, 16, {90}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W), dir.file("grey8.png"));
    const QString grey16 =
        fixtures::write(fixtures::uniform(16, 16, {90 * 257}, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_GREY16),
            dir.file("grey16.png"));

    struct Case
    {
        QString path;
        bool watermark;
        int bands;
        QByteArray profile;
        std::vector<double> colour;
        double tolerance;
    };
    // The CMYK round trip may differ from the source orange by up to 14 levels, and a grey photo
    // becomes three-band sRGB once a watermark takes effect.
    const Case cases[] = {
        {cmyk, false, 3, srgb, {230, 120, 30}, 14},
        {wideGamut, false, 3, wide, {230, 120, 30}, 3},
        {grey8, false, 1, QByteArray(), {90}, 3},
        {grey8, true, 3, srgb, {90, 90, 90}, 3},
        {grey16, false, 1, QByteArray(), {90}, 3},
    };
    for (const Case &c : cases) {
        Loaded source = load(c.path);
        // Only the context flag is set and no mark is drawn, yet the flag alone decides whether a
        // grey source is written as colour.
        source.context.anyWatermarkTakesEffect = c.watermark;
        for (BitmapFileType type : allBitmapFileTypes) {
            SCOPED_TRACE(
                QString("%1 %2 %3").arg(c.path).arg(c.watermark).arg(extensionOf(type)).toStdString());
            const QString out = dir.file(QString("out.%1").arg(extensionOf(type)));
            ASSERT_TRUE(KVImageSaver::saveImage(source.image, std::nullopt, out, type, source.context));
            const Output output = readOutput(out, type, 8, 8);
            // Band counts are not checked for GIF, and profiles are not checked for GIF or BMP.
            const bool carriesProfile = type != BitmapFileType::GIF && type != BitmapFileType::BMP;
            if (type != BitmapFileType::GIF) {
                EXPECT_EQ(output.bands, c.bands);
            }
            if (carriesProfile) {
                EXPECT_EQ(output.profile, c.profile);
            }
            // A reading above 300 can only come from a 16-bit output, so it is divided by 257 to
            // compare with 8-bit values: 90 × 257 = 23130 becomes 90.
            const double scale = output.pixel[0] > 300 ? 1 / 257.0 : 1.0;
            for (size_t i = 0; i < c.colour.size() && i < output.pixel.size(); ++i)
                EXPECT_NEAR(output.pixel[i] * scale, c.colour[i], c.tolerance) << "band " << i;
        }
    }
}

TEST(KVImageSaver, FailedOrCancelledSavesLeaveNothingAndReportFailure)
{
    TempDir dir;
    Loaded source = load(fixtures::write(fixtures::uniform(24, 16, {200, 120, 40}), dir.file("source.png")));
    QDir().mkdir(dir.file("out"));
    for (BitmapFileType type : allBitmapFileTypes) {
        SCOPED_TRACE(extensionOf(type));
        // The parent directory named missing does not exist, so the save must fail for every type.
        EXPECT_FALSE(KVImageSaver::saveImage(
            source.image, std::nullopt, dir.file("missing/out.jpg"), type, source.context));
        // A source cut short fails while its pixels are written.
        const QByteArray whole = testsupport::readFile(
            fixtures::write(fixtures::uniform(300, 200, {200, 120, 40}), dir.file("whole.jpg"), "[Q=95]"));
        // Uses half the bytes of a 300 × 200 JPEG, which may fail to open; when it does open, the
        // save must fail once the absent pixels are read.
        const Loaded truncated = load(dir.write("cut.jpg", whole.left(whole.size() / 2)));
        if (!truncated.image.isNull()) {
            EXPECT_FALSE(KVImageSaver::saveImage(
                truncated.image, std::nullopt, dir.file("out/cut"), type, truncated.context));
        }
        Loaded cancelled = source;
        // A cancel check that always answers true must make the save fail.
        cancelled.context.isCancelled = [] { return true; };
        EXPECT_FALSE(KVImageSaver::saveImage(
            cancelled.image, std::nullopt, dir.file("out/x"), type, cancelled.context));
        // After all three failures, the out directory must hold no entries, hidden ones included,
        // so no partial or temporary output is left behind.
        EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
}
