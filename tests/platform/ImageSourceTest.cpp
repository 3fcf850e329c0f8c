/*
 * Tests for ImageSource. A file or in-memory bytes are opened, and the header info is read: type,
 * size, pixel format, orientation and ICC profile. Images are then decoded with random or
 * sequential access, at reduced size, as thumbnails or from an embedded preview. Helpers in the
 * anonymous namespace build fixtures: BMPs saved through Qt or assembled by hand, images tagged
 * with an orientation, half-transparent and noisy images, and an EXIF block naming a maker. The
 * tests check pixel values after orienting and copying to memory, clean failure on damaged input,
 * and that copied images keep their profile and EXIF after the source object is destroyed.
 */
#include "platform/ImageSource.h"
#include "platform/Exiv2Headers.h"
#include "platform/FileTypes.h"

#include "support/ColourProfiles.h"
#include "support/HeicFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using platform::ColorModel;
using platform::Image;
using platform::ImageSource;
using platform::LoadOptions;
using platform::PixelAccess;
using testsupport::TempDir;
using vips::VImage;

namespace {

// Saves as BMP whatever the suffix. A failed save is reported through EXPECT, but the path is
// still returned.
QString saveWithQt(const QImage &image, const QString &path)
{
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

QImage filledQImage(QImage::Format format, const QColor &color)
{
    QImage image(6, 4, format);
    image.fill(color);
    return image;
}

// A 32-bit BMP with an alpha mask (the 108-byte info header), every pixel of `color`. Qt writes
// BMPs without alpha, so this one is put together by hand.
QByteArray bmpWithAlpha(int width, int height, const QColor &color)
{
    // Four bytes per pixel in BGRA order. Row order does not matter because every pixel is the
    // same.
    QByteArray pixels;
    for (int i = 0; i < width * height; ++i) {
        for (const int value : {color.blue(), color.green(), color.red(), color.alpha()})
            pixels.append(char(value));
    }
    // 14-byte file header plus 108-byte info header gives 122; with no palette, the pixels start
    // right there.
    const quint32 offset = 14 + 108;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.writeRawData("BM", 2);
    // File size, reserved word, then the pixel offset.
    stream << quint32(offset + pixels.size()) << quint32(0) << offset;
    // Info header size, dimensions, one plane and 32 bits, then compression 3 (bitfields), which
    // makes the masks that follow apply. Next come the image size, resolution and no palette.
    stream << quint32(108) << qint32(width) << qint32(height) << quint16(1) << quint16(32) << quint32(3)
           << quint32(pixels.size()) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    // Red, green, blue and alpha masks. The alpha mask is what makes a reader see four bands.
    stream << quint32(0x00FF0000) << quint32(0x0000FF00) << quint32(0x000000FF) << quint32(0xFF000000);
    stream << quint32(0x73524742); // sRGB
    for (int i = 0; i < 12; ++i)
        stream << quint32(0); // end points and gamma, unused for sRGB
    stream.writeRawData(pixels.constData(), int(pixels.size()));
    return bytes;
}

// The tag is set on a copy, leaving the caller's image untagged.
VImage tagged(const VImage &image, int orientation)
{
    VImage copy = image.copy();
    copy.set(VIPS_META_ORIENTATION, orientation);
    return copy;
}

// Half opaque red on the left, transparent on the right.
VImage halfTransparent()
{
    // Two 4x8 halves joined side by side give an 8x8 image. The transparent half is blue with zero
    // alpha.
    return fixtures::uniform(4, 8, {255, 0, 0, 255})
        .join(fixtures::uniform(4, 8, {0, 0, 255, 0}), VIPS_DIRECTION_HORIZONTAL);
}

// A photo-like image: enough detail that its compressed data spans many blocks.
VImage noisy(int width, int height)
{
    const VImage noise =
        VImage::gaussnoise(width, height, VImage::option()->set("sigma", 40.0)->set("mean", 128.0));
    // The three bands are the noise, its 180° turn and its mirror, so the channels differ. The
    // float noise is cast to 8 bits and labelled sRGB.
    return VImage::bandjoin({noise, noise.rot(VIPS_ANGLE_D180), noise.flip(VIPS_DIRECTION_HORIZONTAL)})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// An EXIF block that names the camera's maker.
QByteArray exifWithMake(const char *make)
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = std::string(make);
    Exiv2::Blob block;
    Exiv2::ExifParser::encode(block, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size()));
}

QByteArray blobOf(const Image &image, const char *field)
{
    // get_typeof returns 0 for a field the image does not have. Checking it first avoids calling
    // get_blob on a missing field.
    if (image.vipsImage().get_typeof(field) == 0)
        return {};
    size_t length = 0;
    const void *data = image.vipsImage().get_blob(field, &length);
    return QByteArray(static_cast<const char *>(data), qsizetype(length));
}

} // namespace

TEST(ImageSource, ReadsEveryTypeWithItsPixelFormatAndOrientation)
{
    TempDir dir;
    const auto file = [&dir](const char *name) { return dir.file(QLatin1String(name)); };
    // at is a point in the upright image, value the expected bands there, and tolerance allows for
    // lossy or palette encoding.
    struct Case
    {
        const char *name;
        std::function<QString()> make;
        const char *type;
        QSize size;
        int bands;
        int bits;
        bool alpha;
        ColorModel model;
        int orientation;
        QPoint at;
        std::vector<double> value;
        double tolerance;
    };
    // In the "turned" cases the stored size stays as written, and only uprightSize transposes it.
    // Tag 9 on a JPEG is reported here as 1, while ImageProperties reports the 9 as stored.
    const Case cases[] = {
        {"16-bit PNG with alpha",
            [&] {
                return fixtures::write(fixtures::uniform(6, 4, {1000, 30000, 65535, 40000},
                                           VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16),
                    file("deep.png"));
            },
            platform::FileTypes::png, {6, 4}, 4, 16, true, ColorModel::rgb, 1, {5, 3},
            {1000, 30000, 65535, 40000}, 0},
        {"palette PNG",
            [&] {
                return fixtures::write(
                    fixtures::uniform(6, 4, {200, 30, 60}), file("palette.png"), "[palette]");
            },
            platform::FileTypes::png, {6, 4}, 3, 8, false, ColorModel::rgb, 1, {2, 2}, {200, 30, 60}, 2},
        {"palette PNG with transparency",
            [&] { return fixtures::write(halfTransparent(), file("palette-alpha.png"), "[palette]"); },
            platform::FileTypes::png, {8, 8}, 4, 8, true, ColorModel::rgb, 1, {1, 6}, {255, 0, 0, 255}, 2},
        {"grey TIFF",
            [&] {
                return fixtures::write(
                    fixtures::uniform(6, 4, {77}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W),
                    file("grey.tif"));
            },
            platform::FileTypes::tiff, {6, 4}, 1, 8, false, ColorModel::grey, 1, {1, 1}, {77}, 0},
        {"TIFF turned by its tag",
            [&] {
                const QString path = fixtures::write(fixtures::uniform(6, 4, {1, 2, 3}), file("turned.tif"));
                fixtures::writeExif(path, {}, 8);
                return path;
            },
            platform::FileTypes::tiff, {6, 4}, 3, 8, false, ColorModel::rgb, 8, {0, 0}, {1, 2, 3}, 0},
        {"CMYK JPEG",
            [&] {
                return fixtures::write(
                    fixtures::uniform(16, 16, {10, 20, 30, 40}, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_CMYK),
                    file("cmyk.jpg"), "[Q=100]");
            },
            platform::FileTypes::jpeg, {16, 16}, 4, 8, false, ColorModel::cmyk, 1, {8, 8}, {10, 20, 30, 40},
            3},
        {"JPEG turned by its tag",
            [&] {
                const QString path =
                    fixtures::write(fixtures::uniform(40, 30, {90, 120, 150}), file("turned.jpg"));
                fixtures::writeExif(path, {}, 6);
                return path;
            },
            platform::FileTypes::jpeg, {40, 30}, 3, 8, false, ColorModel::rgb, 6, {0, 0}, {90, 120, 150}, 3},
        {"JPEG with a tag out of range",
            [&] {
                const QString path =
                    fixtures::write(fixtures::uniform(40, 30, {90, 120, 150}), file("nine.jpg"));
                fixtures::writeExif(path, {}, 9);
                return path;
            },
            platform::FileTypes::jpeg, {40, 30}, 3, 8, false, ColorModel::rgb, 1, {0, 0}, {90, 120, 150}, 3},
        {"GIF with transparency", [&] { return fixtures::write(halfTransparent(), file("mark.gif")); },
            platform::FileTypes::gif, {8, 8}, 4, 8, true, ColorModel::rgb, 1, {1, 1}, {255, 0, 0, 255}, 0},
        {"BMP",
            [&] {
                return saveWithQt(filledQImage(QImage::Format_RGB32, QColor(10, 20, 30)), file("plain.bmp"));
            },
            platform::FileTypes::bmp, {6, 4}, 3, 8, false, ColorModel::rgb, 1, {5, 3}, {10, 20, 30}, 0},
        {"BMP with alpha",
            [&] {
                return dir.write(QStringLiteral("alpha.bmp"), bmpWithAlpha(6, 4, QColor(10, 20, 30, 128)));
            },
            platform::FileTypes::bmp, {6, 4}, 4, 8, true, ColorModel::rgb, 1, {5, 3}, {10, 20, 30, 128}, 0},
        // The decoder turns HEIC pixels upright itself: whatever the tag says, they need no turn.
        {"HEIC",
            [&] {
                return fixtures::write(
                    tagged(fixtures::uniform(64, 48, {90, 120, 150}), 6), file("photo.heic"));
            },
            platform::FileTypes::heic, {64, 48}, 3, 8, false, ColorModel::rgb, 1, {10, 10}, {90, 120, 150},
            6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        const std::optional<ImageSource> source = ImageSource::open(path);
        ASSERT_TRUE(source.has_value());
        const platform::ImageInfo &info = source->info();
        EXPECT_EQ(info.typeIdentifier, QLatin1String(c.type));
        EXPECT_EQ(info.size, c.size);
        EXPECT_EQ(info.format.bands, c.bands);
        EXPECT_EQ(info.format.bitsPerSample, c.bits);
        EXPECT_EQ(info.format.hasAlpha, c.alpha);
        EXPECT_EQ(info.format.colorModel, c.model);
        EXPECT_EQ(info.orientation, c.orientation);
        // Orientations 5 to 8 swap width and height; 1 to 4 keep them. For example, 6 turns 40x30
        // into 30x40.
        EXPECT_EQ(info.uprightSize(), c.orientation >= 5 ? c.size.transposed() : c.size);

        // Each file is decoded in both access modes, and both must give the same size, format and
        // pixels.
        for (const PixelAccess access : {PixelAccess::random, PixelAccess::sequential}) {
            // An empty QSize asks for no reduced decode.
            const std::optional<Image> image = source->image(LoadOptions {access, QSize()});
            ASSERT_TRUE(image.has_value());
            EXPECT_EQ(image->size(), c.size);
            EXPECT_EQ(image->pixelFormat().bands, c.bands);
            EXPECT_EQ(image->pixelFormat().bitsPerSample, c.bits);
            // Turning needs the rows in another order: a sequential image still turns.
            const std::optional<Image> upright = image->oriented(info.orientation);
            ASSERT_TRUE(upright.has_value());
            const std::optional<Image> pixels = upright->copiedToMemory();
            ASSERT_TRUE(pixels.has_value());
            EXPECT_EQ(pixels->size(), info.uprightSize());
            // Sampled after orienting, so for orientations 6 and 8 the point (0, 0) is a corner of
            // the turned image. The uniform fill makes the value the same anywhere.
            const std::vector<double> value = fixtures::pixel(*pixels, c.at.x(), c.at.y());
            ASSERT_EQ(value.size(), c.value.size());
            for (size_t band = 0; band < value.size(); ++band)
                EXPECT_NEAR(value[band], c.value[band], c.tolerance) << "band " << band;
        }
    }
}

TEST(ImageSource, DamagedAndMislabelledFilesFailCleanly)
{
    TempDir dir;
    // Noise keeps the compressed data long, so cutting the file in half leaves the header whole
    // and the pixel data short.
    const QByteArray jpeg =
        testsupport::readFile(fixtures::write(noisy(256, 256), dir.file(QStringLiteral("whole.jpg"))));
    const QByteArray png =
        testsupport::readFile(fixtures::write(noisy(256, 256), dir.file(QStringLiteral("whole.png"))));
    const QByteArray bmp =
        testsupport::readFile(saveWithQt(filledQImage(QImage::Format_RGB32, QColor(1, 2, 3)).scaled(256, 256),
            dir.file(QStringLiteral("whole.bmp"))));
    struct Case
    {
        const char *name;
        QByteArray contents;
        bool opens; // the header is whole, so the failure shows when the pixels are decoded
    };
    const Case cases[] = {
        {"text.jpg", "just some text, no image", false},
        {"empty.jpg", QByteArray(), false},
        {"header-cut.jpg", jpeg.left(40), false},
        {"half.jpg", jpeg.left(jpeg.size() / 2), true},
        {"half.png", png.left(png.size() / 2), true},
        {"half.bmp", bmp.left(bmp.size() / 2), false},
        {"header-cut.bmp", bmp.left(20), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(QLatin1String(c.name), c.contents);
        const std::optional<ImageSource> source = ImageSource::open(path);
        EXPECT_EQ(source.has_value(), c.opens);
        if (!source)
            continue;
        // image() may itself fail on damaged data. Only images that were returned are checked
        // further.
        const std::optional<Image> image = source->image();
        if (!image)
            continue;
        // A decode failure shows as no in-memory copy and a null QImage, not as an exception.
        EXPECT_FALSE(image->copiedToMemory().has_value());
        EXPECT_TRUE(image->toQImage().isNull());
    }
    EXPECT_FALSE(ImageSource::open(dir.file(QStringLiteral("missing.jpg"))).has_value());
    // A directory path and empty bytes both fail to open.
    EXPECT_FALSE(ImageSource::open(dir.path()).has_value());
    EXPECT_FALSE(ImageSource::openData(QByteArray()).has_value());

    // A PNG under a JPEG name is read as the PNG it is.
    const std::optional<ImageSource> renamed =
        ImageSource::open(dir.write(QStringLiteral("renamed.jpg"), png));
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->info().typeIdentifier, QLatin1String(platform::FileTypes::png));
    // The renamed PNG also decodes in full, not only its header.
    EXPECT_TRUE(renamed->image()->copiedToMemory().has_value());
}

TEST(ImageSource, DecodesSmallerOnRequest)
{
    TempDir dir;
    const std::optional<ImageSource> jpeg = ImageSource::open(
        fixtures::write(fixtures::uniform(800, 600, {10, 200, 30}), dir.file(QStringLiteral("big.jpg"))));
    const std::optional<ImageSource> png = ImageSource::open(
        fixtures::write(fixtures::uniform(800, 600, {10, 200, 30}), dir.file(QStringLiteral("big.png"))));
    ASSERT_TRUE(jpeg && png);
    struct Case
    {
        const ImageSource &source;
        QSize minimumSize;
        QSize expected;
    };
    // A JPEG decodes at the largest reduction of 1, 2, 4 or 8 that still covers minimumSize in
    // both dimensions. For 101x75, 1/8 gives 100 wide, which is too narrow, so 1/4 gives 200x150.
    // For 200x151, 1/4 gives 150 high, which is too short, so 1/2 gives 400x300. For 401 wide only
    // the full size fits. The PNG ignores the request.
    const Case cases[] = {
        {*jpeg, {}, {800, 600}},
        {*jpeg, {100, 75}, {100, 75}},
        {*jpeg, {101, 75}, {200, 150}},
        {*jpeg, {200, 151}, {400, 300}},
        {*jpeg, {401, 10}, {800, 600}},
        {*png, {100, 75}, {800, 600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimumSize.width() << "x" << c.minimumSize.height());
        const std::optional<Image> image =
            c.source.image(LoadOptions {PixelAccess::sequential, c.minimumSize});
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), c.expected);
    }

    // A thumbnail fits the box and keeps the aspect ratio. In a 1000x90 box the height limits it:
    // 90/600 = 0.15, and 800 × 0.15 = 120. A 5000x5000 box does not enlarge the image.
    EXPECT_EQ(jpeg->thumbnail(QSize(100, 100))->size(), QSize(100, 75));
    EXPECT_EQ(png->thumbnail(QSize(1000, 90))->size(), QSize(120, 90));
    EXPECT_EQ(png->thumbnail(QSize(5000, 5000))->size(), QSize(800, 600));
    // The bottom-right pixel of the 100x75 thumbnail keeps the green of 200, within JPEG error.
    const std::vector<double> corner = fixtures::pixel(*jpeg->thumbnail(QSize(100, 100)), 99, 74);
    EXPECT_NEAR(corner[1], 200, 3);
    // A zero-width box gives no thumbnail.
    EXPECT_FALSE(png->thumbnail(QSize(0, 10)).has_value());
}

TEST(ImageSource, EmbeddedPreviewOnlyWhereTheFileHasOne)
{
    TempDir dir;
    const vips::VImage picture = fixtures::uniform(640, 480, {200, 40, 40});
    const QString withPreview = dir.file(QStringLiteral("camera.heic"));
    // Writes a HEIC with a 160-pixel preview. The return value is false when no HEVC encoder is
    // present, and the test is then skipped.
    if (!fixtures::writeHeicWithPreview(picture, withPreview, 160))
        GTEST_SKIP() << "no HEVC encoder";
    const std::optional<ImageSource> camera = ImageSource::open(withPreview);
    ASSERT_TRUE(camera.has_value());
    EXPECT_EQ(camera->info().size, QSize(640, 480));
    const std::optional<Image> preview = camera->embeddedPreview();
    ASSERT_TRUE(preview.has_value());
    // The preview keeps the 4:3 aspect ratio: 160x120.
    EXPECT_EQ(preview->size(), QSize(160, 120));
    EXPECT_NEAR(fixtures::pixel(*preview, 80, 60)[0], 200, 6);

    // A HEIC file without one, and a JPEG (whose reduced decode is cheap already), have none.
    const std::optional<ImageSource> plain =
        ImageSource::open(fixtures::write(picture, dir.file(QStringLiteral("plain.heic"))));
    const std::optional<ImageSource> jpeg =
        ImageSource::open(fixtures::write(picture, dir.file(QStringLiteral("plain.jpg"))));
    ASSERT_TRUE(plain && jpeg);
    EXPECT_FALSE(plain->embeddedPreview().has_value());
    // A JPEG reports no embedded preview, since its reduced decode is cheap already.
    EXPECT_FALSE(jpeg->embeddedPreview().has_value());
}

TEST(ImageSource, ImagesOwnTheProfileAndMetadataOfTheirFileOnceTheSourceIsGone)
{
    // The HEIC decoder's profile and EXIF live in memory of the decoder's own: an image kept in
    // memory after its source has gone still has them.
    TempDir dir;
    const QByteArray profile = fixtures::displayP3Profile();
    const char *make = "Korvane Test Camera";
    const QString path = dir.file(QStringLiteral("phone.heic"));
    ASSERT_FALSE(profile.isEmpty());
    // The file carries a preview, the profile and an EXIF block naming the maker. The four cases
    // below cover each way of getting an image.
    if (!fixtures::writeHeic(fixtures::uniform(640, 480, {90, 120, 150}), path,
            {.previewSide = 160, .iccProfile = profile, .exif = exifWithMake(make)}))
        GTEST_SKIP() << "no HEVC encoder";
    const struct
    {
        const char *name;
        std::function<std::optional<Image>(const ImageSource &)> image;
    } cases[] = {
        {"the header's", [](const ImageSource &source) { return source.image(); }},
        {"streamed", [](const ImageSource &source) { return source.image({PixelAccess::sequential}); }},
        {"thumbnail", [](const ImageSource &source) { return source.thumbnail(QSize(100, 100)); }},
        {"embedded preview", [](const ImageSource &source) { return source.embeddedPreview(); }},
    };
    // The source lives only in the inner block. By the time kept is checked, the ImageSource and
    // the image it returned are both gone.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Image> kept;
        {
            const std::optional<ImageSource> source = ImageSource::open(path);
            ASSERT_TRUE(source);
            EXPECT_EQ(source->info().format.iccProfile, profile);
            const std::optional<Image> image = c.image(*source);
            ASSERT_TRUE(image);
            // The copy in memory must carry the ICC profile and the EXIF blob along with the
            // pixels.
            kept = image->copiedToMemory();
        }
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->pixelFormat().iccProfile, profile);
        // The maker string must still be found in the EXIF blob attached to the kept image.
        EXPECT_TRUE(blobOf(*kept, VIPS_META_EXIF_NAME).contains(make));
    }
}

TEST(ImageSource, ReadsFileContentsHeldInMemory)
{
    TempDir dir;
    const QString pngPath =
        fixtures::write(fixtures::uniform(6, 4, {5, 6, 7, 8}), dir.file(QStringLiteral("mark.png")));
    const QString bmpPath =
        saveWithQt(filledQImage(QImage::Format_RGB32, QColor(9, 8, 7)), dir.file(QStringLiteral("mark.bmp")));
    // A PNG with alpha gives four bands; the BMP from Qt gives three.
    for (const auto &[path, expected] : {std::pair {pngPath, std::vector<double> {5, 6, 7, 8}},
             std::pair {bmpPath, std::vector<double> {9, 8, 7}}}) {
        SCOPED_TRACE(path.toStdString());
        std::optional<Image> image;
        {
            // The bytes may go away before the pixels are decoded.
            const QByteArray bytes = testsupport::readFile(path);
            const std::optional<ImageSource> source = ImageSource::openData(bytes);
            ASSERT_TRUE(source.has_value());
            image = source->image();
        }
        ASSERT_TRUE(image.has_value());
        // (5, 3) is the bottom-right pixel of the 6x4 image.
        EXPECT_EQ(fixtures::pixel(*image->copiedToMemory(), 5, 3), expected);
    }
    // A GIF signature with nothing after it does not open.
    EXPECT_FALSE(ImageSource::openData("GIF89a but nothing else").has_value());
}

TEST(ImageSource, SequentialImagesGoThroughEveryOperation)
{
    // Large enough that libvips reads the rows in several strips, which a sequential decoder only
    // allows in order.
    TempDir dir;
    const std::optional<ImageSource> source = ImageSource::open(fixtures::write(
        fixtures::uniform(3000, 2000, {90, 120, 150}), dir.file(QStringLiteral("photo.jpg"))));
    ASSERT_TRUE(source.has_value());
    // A 300x100 half-transparent red mark, placed over the photo by the composite operations.
    const Image mark(fixtures::uniform(300, 100, {255, 0, 0, 128}));
    using Operation = std::function<std::optional<Image>(const Image &)>;
    // Each operation, or chain of operations, needs rows outside plain top-to-bottom order, or
    // from more than one place in the image.
    const std::pair<const char *, Operation> operations[] = {
        {"composited", [&](const Image &photo) { return photo.composited(mark, 700, 600); }},
        {"composited and scaled",
            [&](const Image &photo) { return photo.composited(mark, 700, 600)->scaled(800, 600); }},
        {"scaled and turned", [&](const Image &photo) { return photo.scaled(800, 600)->oriented(6); }},
        {"turned and composited",
            [&](const Image &photo) { return photo.oriented(8)->composited(mark, 10, 10); }},
        {"rotated", [&](const Image &photo) { return photo.rotated(10.0); }},
        {"cropped", [&](const Image &photo) { return photo.cropped(QRect(100, 900, 500, 200)); }},
        {"alpha scaled", [&](const Image &photo) { return photo.alphaScaled(0.5); }},
    };
    for (const auto &[name, operation] : operations) {
        SCOPED_TRACE(name);
        // Each operation gets its own newly decoded sequential image.
        const std::optional<Image> photo = source->image(LoadOptions {PixelAccess::sequential, QSize()});
        ASSERT_TRUE(photo.has_value());
        const std::optional<Image> result = operation(*photo);
        ASSERT_TRUE(result.has_value());
        // Copying to memory runs the whole pipeline. Success means every row the operation asked
        // for could be delivered sequentially.
        EXPECT_TRUE(result->copiedToMemory().has_value());
    }
}
