/*
 * Tests of ImageDestination::write, the single call that turns a libvips image into a file of any
 * bitmap type. Small helpers build synthetic inputs: flat colours with a hard alpha edge,
 * patterned bytes, and a lazy image that counts the pixels it computes. readBack decodes the
 * result through Qt for BMP and through libvips for every other type. The tests cover pixel-format
 * round trips, which metadata is kept or dropped, extended XMP in JPEG, JPEG quality and profile,
 * BMP byte layout and streaming, and failed, cancelled or disk-full writes that must leave no file
 * and must report the right error.
 */
#include "platform/ImageDestination.h"
#include "platform/Exiv2Headers.h"
#include "platform/TemporaryOutputFile.h"
#include "platform/VipsRuntime.h"

#include "support/BitmapFileTypes.h"
#include "support/ExtendedXmpFixtures.h"
#include "support/JpegSegments.h"
#include "support/MetadataFixtures.h"
#include "support/TestSupport.h"
#include "support/WriteLimits.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

using platform::BitmapFileType;
using platform::ImageProperties;
using testsupport::allBitmapFileTypes;
using testsupport::extensionOf;
using testsupport::FileSizeLimit;
using testsupport::FullDiskAt;
using testsupport::TempDir;
using vips::VImage;
namespace fixture = testsupport::fixture;

namespace {

// A 16 × 8 image: left half opaque mid-grey-ish colours, right half fully transparent when it has
// alpha. `depth` 8 or 16, `grey` one colour band.
VImage source(int depth, bool grey, bool alpha)
{
    // 257 maps the 8-bit range onto the 16-bit one (255 × 257 = 65535), so a level of 100 becomes
    // 25700 in a 16-bit image. readBack divides by 257, which lets one set of 8-bit expectations
    // serve both depths.
    const double scale = depth == 16 ? 257.0 : 1.0;
    VImage x = VImage::xyz(16, 8).extract_band(0);
    // A black image offset by a constant gives a uniform band, for example plane(100) at depth 16
    // is 25700 everywhere.
    const auto plane = [scale](double value) { return VImage::black(16, 8).linear(1, value * scale); };
    VImage colour = grey ? plane(100) : VImage::bandjoin({plane(200), plane(100), plane(50)});
    // A libvips comparison yields 255 where true and 0 where false, so linear(scale, 0) gives full
    // opacity at either depth: 255 at 8 bits, 65535 at 16.
    if (alpha)
        colour = colour.bandjoin((x < 8).linear(scale, 0)); // opaque on the left, transparent on the right
    // The interpretation tells the savers whether the bands are grey or RGB and at which depth.
    // Without it a one-band 16-bit image would not be treated as GREY16.
    const VipsInterpretation interpretation = grey
        ? (depth == 16 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
        : (depth == 16 ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    return colour.cast(depth == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", interpretation));
}

// What a written file decodes to, reduced to the same 8-bit terms for every type so that one set
// of expectations can check all of them.
struct ReadBack
{
    int bands = 0;
    int depth = 0;
    bool alpha = false;
    std::vector<double> opaquePixel; // at (2, 2), scaled to 8 bits
    std::vector<double> transparentPixel; // at (12, 2), scaled to 8 bits
};

// BMP is decoded with QImage, which reports only grey or RGB at 8 bits. Other types go through
// libvips, which keeps the real band count, depth and alpha.
ReadBack readBack(const QString &path, BitmapFileType type)
{
    ReadBack result;
    if (type == BitmapFileType::BMP) {
        const QImage image(path);
        EXPECT_FALSE(image.isNull());
        result.bands = image.isGrayscale() ? 1 : 3;
        result.depth = 8;
        result.alpha = image.hasAlphaChannel();
        const QColor a = image.pixelColor(2, 2);
        const QColor b = image.pixelColor(12, 2);
        result.opaquePixel = {double(a.red()), double(a.green()), double(a.blue())};
        result.transparentPixel = {double(b.red()), double(b.green()), double(b.blue())};
        // For a grey image only the red component is kept; it equals the grey level, so the result
        // compares against the single expected value of 100.
        if (result.bands == 1) {
            result.opaquePixel.resize(1);
            result.transparentPixel.resize(1);
        }
        return result;
    }
    const VImage image = VImage::new_from_file(path.toUtf8().constData());
    result.bands = image.bands();
    // Any format other than unsigned short counts as 8-bit, which is all the non-16-bit savers
    // produce here.
    result.depth = image.format() == VIPS_FORMAT_USHORT ? 16 : 8;
    result.alpha = image.has_alpha();
    // For example, a 16-bit sample of 25700 × (1/257) reads back as 100.
    const double scale = result.depth == 16 ? 1 / 257.0 : 1.0;
    // getpoint returns every band with alpha last, which is why the tests read the alpha as back()
    // of these vectors.
    for (double v : image.getpoint(2, 2))
        result.opaquePixel.push_back(v * scale);
    for (double v : image.getpoint(12, 2))
        result.transparentPixel.push_back(v * scale);
    return result;
}

// Hidden entries are listed too, so a leftover dot-named temporary file still makes a "no file
// left" check fail.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An 8-bit image of `bands` bands (1 grey, 3 sRGB) in which neighbouring pixels and bands differ.
VImage patterned(int width, int height, int bands)
{
    // Band b at (x, y) is (x(7+b) + y(3+5b) + 40b) mod 256. For example, band 1 at (2, 1) is 16 +
    // 8 + 40 = 64, so neighbouring pixels and bands all differ.
    const VImage x = VImage::xyz(width, height)[0];
    const VImage y = VImage::xyz(width, height)[1];
    std::vector<VImage> planes;
    for (int band = 0; band < bands; ++band)
        planes.push_back((x * (7 + band) + y * (3 + 5 * band) + 40 * band) % 256);
    return VImage::bandjoin(planes)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set(
            "interpretation", bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
}

// Counts the pixels computed of a lazy image made by `countedImage`.
int generateCounted(VipsRegion *out, void *, void *counter, void *, gboolean *)
{
    // Fills each row of the requested area with y mod 256 and adds the area to the counter. The
    // counter is atomic because libvips may compute regions on several threads. Returning 0
    // reports success.
    const VipsRect &area = out->valid;
    for (int y = area.top; y < VIPS_RECT_BOTTOM(&area); ++y)
        std::memset(VIPS_REGION_ADDR(out, area.left, y), y % 256, size_t(area.width));
    *static_cast<std::atomic<qint64> *>(counter) += qint64(area.width) * area.height;
    return 0;
}

// A grey image computed on demand, a strip at a time, that adds to `computed` each pixel it makes.
VImage countedImage(int width, int height, std::atomic<qint64> &computed)
{
    // Built by hand rather than from an operation, so that each pixel is produced only when a
    // region is requested. It has no inputs, uses thin-strip demand, and passes `computed` through
    // to generateCounted as its second argument.
    VipsImage *image = vips_image_new();
    vips_image_init_fields(
        image, width, height, 1, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_B_W, 1.0, 1.0);
    EXPECT_EQ(vips_image_pipelinev(image, VIPS_DEMAND_STYLE_THINSTRIP, nullptr), 0);
    EXPECT_EQ(vips_image_generate(image, nullptr, generateCounted, nullptr, &computed, nullptr), 0);
    return VImage(image);
}

} // namespace

// Every source format is written as every bitmap type, then read back. Depth, alpha, band count
// and the opaque and transparent pixels are checked against the rules of that type.
TEST(ImageDestination, PixelFormatsRoundTripThroughEveryType)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    TempDir dir;
    struct Source
    {
        const char *name;
        int depth;
        bool grey;
        bool alpha;
    };
    const Source sources[] = {
        {"rgb8", 8, false, false},
        {"rgba8", 8, false, true},
        {"rgba16", 16, false, true},
        {"rgb16", 16, false, false},
        {"grey8", 8, true, false},
        {"grey16", 16, true, false},
        {"greyalpha8", 8, true, true},
    };
    for (const Source &s : sources) {
        for (BitmapFileType type : allBitmapFileTypes) {
            SCOPED_TRACE(std::string(s.name) + "." + extensionOf(type));
            const QString path = dir.file(QString("%1.%2").arg(s.name, extensionOf(type)));
            QString error;
            ASSERT_TRUE(platform::ImageDestination::write(
                source(s.depth, s.grey, s.alpha), type, std::nullopt, path, {}, &error))
                << error.toStdString();
            const ReadBack back = readBack(path, type);

            // Only PNG and TIFF keep 16-bit depth and exact values. GIF keeps transparency but is
            // 8-bit and palette based.
            const bool lossless = type == BitmapFileType::PNG || type == BitmapFileType::TIFF;
            const bool keepsAlpha = lossless || type == BitmapFileType::GIF;
            // GIF reads back with three colour bands even for a grey source. For example,
            // greyalpha8 reads back as 2 bands in PNG, 1 in JPEG and 4 in GIF.
            const int colourBands = s.grey && type != BitmapFileType::GIF ? 1 : 3;
            EXPECT_EQ(back.depth, lossless ? s.depth : 8);
            // GIF files read back with an alpha band whether they have transparency or not.
            EXPECT_EQ(back.alpha, (s.alpha && keepsAlpha) || type == BitmapFileType::GIF);
            EXPECT_EQ(back.bands, colourBands + (back.alpha ? 1 : 0));
            if (back.alpha) {
                // With an alpha band, back() is the alpha sample; the left half was fully opaque.
                EXPECT_NEAR(back.opaquePixel.back(), 255, 0.5);
            }

            const std::vector<double> expected =
                s.grey ? std::vector<double> {100} : std::vector<double> {200, 100, 50};
            // Lossy or palette types get 3 levels of slack, lossless types only rounding.
            const double tolerance = lossless ? 0.5 : 3.0;
            // The loop is bounded by both sizes, so the alpha band and GIF's extra colour bands
            // are never compared against the grey expectation.
            for (size_t i = 0; i < expected.size() && i < back.opaquePixel.size(); ++i)
                EXPECT_NEAR(back.opaquePixel[i], expected[i], tolerance) << "band " << i;
            if (s.alpha && !keepsAlpha) {
                // Flattened on black, as a premultiplied render gives.
                for (double v : back.transparentPixel)
                    EXPECT_NEAR(v, 0, tolerance);
            }
            if (s.alpha && keepsAlpha) {
                EXPECT_NEAR(back.transparentPixel.back(), 0, 0.5);
            }
        }
    }
}

// A loaded photo carries EXIF, XMP and IPTC as libvips fields. Written without properties, none of
// it may leak. Written with properties, each type must carry exactly what it supports, and the PNG
// Author text only in PNG. No EXIF thumbnail is ever written.
TEST(ImageDestination, WritesTheChosenMetadataAndNothingTheLoaderLeft)
{
    TempDir dir;
    const QString photo = testsupport::writePhotoWithMetadata(dir.file("photo.jpg"));
    ImageProperties properties = ImageProperties::readFromFile(photo);
    properties.dictionaries[ImageProperties::pngDictionary].append(
        *ImageProperties::stringEntry(ImageProperties::pngDictionary, "Author", fixture::artist));
    // The decoded photo still carries its EXIF, XMP and IPTC as libvips fields.
    const VImage loaded = VImage::new_from_file(photo.toUtf8().constData());
    // Without EXIF on the input, the stripped-output checks below would pass vacuously.
    ASSERT_NE(vips_image_get_typeof(loaded.get_image(), "exif-data"), 0u);

    for (BitmapFileType type : allBitmapFileTypes) {
        SCOPED_TRACE(extensionOf(type));
        const QString stripped = dir.file(QString("stripped.%1").arg(extensionOf(type)));
        ASSERT_TRUE(platform::ImageDestination::write(loaded, type, std::nullopt, stripped));
        EXPECT_EQ(testsupport::metadataOf(stripped).filter("GPS"), QStringList());
        EXPECT_EQ(testsupport::metadataValue(stripped, "Exif.Image.Make"), "");
        EXPECT_EQ(testsupport::metadataValue(stripped, "Xmp.dc.creator"), "");

        const QString written = dir.file(QString("written.%1").arg(extensionOf(type)));
        ASSERT_TRUE(platform::ImageDestination::write(loaded, type, properties, written));
        // XMP is expected in the same three types as EXIF, which is why carriesExif also gates the
        // creator check.
        const bool carriesExif =
            type == BitmapFileType::JPEG || type == BitmapFileType::PNG || type == BitmapFileType::TIFF;
        const bool carriesIptc = type == BitmapFileType::JPEG || type == BitmapFileType::TIFF;
        EXPECT_EQ(testsupport::metadataValue(written, "Exif.Image.Make"), carriesExif ? fixture::make : "");
        EXPECT_EQ(testsupport::metadataValue(written, "Exif.GPSInfo.GPSLatitudeRef"), carriesExif ? "N" : "");
        EXPECT_EQ(testsupport::metadataValue(written, "Exif.Canon.OwnerName"),
            carriesExif ? fixture::ownerName : "");
        EXPECT_EQ(testsupport::metadataValue(written, "Exif.Photo.PixelXDimension"), carriesExif ? "32" : "");
        EXPECT_EQ(
            testsupport::metadataValue(written, "Xmp.dc.creator"), carriesExif ? fixture::xmpCreator : "");
        EXPECT_EQ(testsupport::metadataValue(written, "Iptc.Application2.Copyright"),
            carriesIptc ? fixture::iptcCopyright : "");
        EXPECT_FALSE(testsupport::hasExifThumbnail(written));
        EXPECT_EQ(ImageProperties::readFromFile(written).string(ImageProperties::pngDictionary, "Author"),
            type == BitmapFileType::PNG ? std::optional<QString>(fixture::artist) : std::nullopt);
    }
}

// XMP that one JPEG marker cannot hold is split as readers expect: a main packet that fits and
// names the rest by its MD5, and the rest in numbered chunks. XMP that fits stays one packet.
TEST(ImageDestination, JpegCarriesXmpLargerThanOneMarkerAsExtendedXmp)
{
    namespace xmp = testsupport::largeXmp;
    const auto headline = [](char letter) {
        return "<photoshop:Headline>" + QByteArray(20000, letter) + "</photoshop:Headline>";
    };
    // The size of the wrapper is measured with an empty title, and the title is then padded so the
    // whole packet is exactly packetSize bytes. The two marker cases below fall one byte apart, on
    // either side of what one marker holds.
    const auto withText = [](qsizetype packetSize) {
        const qsizetype frame = xmp::packet("",
            "<dc:title>"
            "</dc:title>")
                                    .size();
        return xmp::packet("", "<dc:title>" + QByteArray(packetSize - frame, 't') + "</dc:title>");
    };
    struct Case
    {
        const char *name;
        QByteArray packet;
        bool extended;
    };
    const Case cases[] = {
        {"small", xmp::packet("photoshop:City=\"Berlin\""), false},
        {"fills one marker", withText(65533 - 29), false},
        {"one byte more than a marker", withText(65533 - 29 + 1), true},
        {"one long description",
            xmp::packet("photoshop:City=\"Berlin\"", xmp::descriptionAndRightsElements()), true},
        {"many properties, none too long alone",
            xmp::packet("photoshop:City=\"Berlin\"",
                headline('a') + xmp::descriptionAndRightsElements("b") + "<photoshop:Instructions>"
                    + QByteArray(30000, 'c') + "</photoshop:Instructions>" + "<photoshop:CaptionWriter>"
                    + QByteArray(30000, 'd') + "</photoshop:CaptionWriter>"),
            true},
    };
    TempDir dir;
    const VImage image = source(8, false, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageProperties properties;
        properties.xmpPacket = c.packet;
        properties.jpegComments = {"first", "second"};
        const QString path = dir.file("written.jpg");
        ASSERT_TRUE(platform::ImageDestination::write(image, BitmapFileType::JPEG, properties, path));
        const QByteArray written = testsupport::readFile(path);
        EXPECT_EQ(xmp::comments(written), properties.jpegComments);

        // An empty GUID means the main packet names no extension; it must agree with the presence
        // of extension chunks.
        const QByteArray guid = xmp::namedGuid(written);
        EXPECT_EQ(!guid.isEmpty(), c.extended);
        EXPECT_EQ(!xmp::extensionChunkLengths(written).isEmpty(), c.extended);
        if (c.extended) {
            const std::optional<QByteArray> extension = xmp::assembledExtension(written, guid);
            ASSERT_TRUE(extension);
            EXPECT_EQ(xmp::guidOf(*extension), guid);
            // Each extension chunk must stay within 65400 bytes.
            for (qsizetype length : xmp::extensionChunkLengths(written))
                EXPECT_LE(length, 65400);
        }
        // Another reader finds every property of the packet, and so does ours.
        Exiv2::XmpData expected;
        // The source packet parsed by Exiv2 is the expected set. Each of its properties must come
        // back with the same value from our reader, and under its tag name from exiftool.
        ASSERT_EQ(Exiv2::XmpParser::decode(expected, c.packet.toStdString()), 0);
        Exiv2::XmpData read;
        ASSERT_EQ(
            Exiv2::XmpParser::decode(read, ImageProperties::readFromFile(path).xmpPacket.toStdString()), 0);
        testsupport::ExiftoolTags tags = testsupport::readWithExiftool({path}, {"-XMP:all"}).value("written");
        const auto exiftoolHas = [&tags](const std::string &tag) {
            return std::any_of(tags.begin(), tags.end(), [&tag](const auto &entry) {
                return QString::fromStdString(entry.first)
                           .compare(QString::fromStdString(tag), Qt::CaseInsensitive)
                    == 0;
            });
        };
        for (const Exiv2::Xmpdatum &datum : expected) {
            SCOPED_TRACE(datum.key());
            const auto found = read.findKey(Exiv2::XmpKey(datum.key()));
            ASSERT_NE(found, read.end());
            EXPECT_TRUE(found->toString(0) == datum.toString(0));
            // Exiftool names XMP tags as XMP-group:tag; exiftoolHas compares them
            // case-insensitively.
            const std::string tag = "XMP-" + datum.groupName() + ":" + datum.tagName();
            EXPECT_TRUE(exiftoolHas(tag));
        }
        // Only the "one long description" case has a description over 100000 characters, and it
        // must come back as one whole tag.
        EXPECT_EQ(tags.count("XMP-dc:Description") == 1 && tags.at("XMP-dc:Description").size() > 100000,
            std::string(c.name) == "one long description");
        EXPECT_EQ(tags.count("ExifTool:Warning"), 0u) << tags["ExifTool:Warning"];
    }
}

TEST(ImageDestination, JpegIsBaselineAtTheQualityWithItsProfile)
{
    TempDir dir;
    VImage image = source(8, false, false);
    // The image is copied first so the blob is set on a new image and not on the one returned by
    // source. The profile bytes are copied in, so the loaded profile can be released at once.
    VipsBlob *profile = VImage::profile_load("srgb");
    size_t length = 0;
    const void *bytes = vips_blob_get(profile, &length);
    const QByteArray icc(static_cast<const char *>(bytes), qsizetype(length));
    image = image.copy();
    vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, bytes, length);
    vips_area_unref(VIPS_AREA(profile));

    const QString path = dir.file("out.jpg");
    platform::DestinationOptions options;
    options.jpegQuality = 57;
    ASSERT_TRUE(platform::ImageDestination::write(image, BitmapFileType::JPEG, std::nullopt, path, options));
    const QByteArray file = testsupport::readFile(path);
    // The first luminance entry at IJG quality 57: (16 × (200 − 2 × 57) + 50) / 100 = 14.
    for (const testsupport::JpegSegment &segment : testsupport::jpegSegments(file)) {
        // 0xDB marks a quantisation table. Payload byte 0 holds the precision and table id, byte 1
        // the first 8-bit entry.
        if (segment.code == 0xDB) {
            EXPECT_EQ(int(uchar(segment.payload.at(1))), 14);
            break;
        }
    }
    const QList<int> codes = testsupport::jpegSegmentCodes(file);
    // 0xC0 is the baseline frame header and 0xC2 the progressive one.
    EXPECT_TRUE(codes.contains(0xC0));
    EXPECT_FALSE(codes.contains(0xC2));
    const VImage back = VImage::new_from_file(path.toUtf8().constData());
    const void *backBytes = nullptr;
    size_t backLength = 0;
    // The embedded ICC profile must read back byte for byte as the bytes that were set.
    ASSERT_EQ(vips_image_get_blob(back.get_image(), VIPS_META_ICC_NAME, &backBytes, &backLength), 0);
    EXPECT_EQ(QByteArray(static_cast<const char *>(backBytes), qsizetype(backLength)), icc);
}

TEST(ImageDestination, AFailedOrCancelledWriteLeavesNoFile)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    TempDir dir;
    const VImage big = VImage::xyz(600, 2000).extract_band(0).cast(VIPS_FORMAT_UCHAR);
    for (BitmapFileType type : allBitmapFileTypes) {
        SCOPED_TRACE(extensionOf(type));
        const QString path = dir.file(QString("out.%1").arg(extensionOf(type)));
        // Cancelled before the start, and while the pixels are being written.
        for (int cancelAfter : {0, 2}) {
            std::atomic<int> asked = 0;
            platform::DestinationOptions options;
            // Post-increment: with 0 the first question already answers yes, with 2 the third one
            // does.
            options.isCancelled = [&asked, cancelAfter] { return asked++ >= cancelAfter; };
            EXPECT_FALSE(platform::ImageDestination::write(big, type, std::nullopt, path, options));
            EXPECT_EQ(entriesOf(dir.path()), QStringList());
        }
        // A folder that does not exist, and a folder standing at the target.
        EXPECT_FALSE(platform::ImageDestination::write(big, type, std::nullopt, dir.file("missing/out.jpg")));
        // A folder at the target path must make the write fail with a message and leave that
        // folder in place and empty.
        QDir(dir.path()).mkdir("taken");
        QString error;
        EXPECT_FALSE(
            platform::ImageDestination::write(big, type, std::nullopt, dir.file("taken"), {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(entriesOf(dir.path()), QStringList({"taken"}));
        EXPECT_EQ(entriesOf(dir.file("taken")), QStringList());
        // The folder is removed so the next type's empty-directory checks start clean.
        QDir(dir.path()).rmdir("taken");
    }
}

// BMP is written by Korvane itself, laid out as Qt's codec lays it out: what Qt reads from it, it
// writes again byte for byte (headers, grey palette, bottom-up rows, padding), and it reads the
// pixels that were given, at the resolution of the properties.
TEST(ImageDestination, BmpIsLaidOutAsQtWritesIt)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    TempDir dir;
    ImageProperties printed;
    // Resolution is stored in dots per metre: 300 dpi is 300 / 0.0254 ≈ 11811 and 150 dpi ≈ 5906.
    // Without properties the expected default of 2835 corresponds to 72 dpi.
    printed.dpiWidth = 300;
    printed.dpiHeight = 150;
    const struct
    {
        const char *name;
        VImage pixels;
        std::optional<ImageProperties> properties;
        int dotsPerMetre[2];
    } cases[] = {
        {"colour, rows padded", patterned(13, 7, 3), std::nullopt, {2835, 2835}},
        {"colour, rows of whole words", patterned(8, 3, 3), printed, {11811, 5906}},
        {"grey, rows padded", patterned(13, 7, 1), std::nullopt, {2835, 2835}},
        {"one pixel", patterned(1, 1, 1), std::nullopt, {2835, 2835}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QStringLiteral("out.bmp"));
        QString error;
        ASSERT_TRUE(
            platform::ImageDestination::write(c.pixels, BitmapFileType::BMP, c.properties, path, {}, &error))
            << error.toStdString();
        const QImage read(path);
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.dotsPerMeterX(), c.dotsPerMetre[0]);
        EXPECT_EQ(read.dotsPerMeterY(), c.dotsPerMetre[1]);

        // Qt re-saving what it read must reproduce the file exactly, which pins the headers, grey
        // palette, row order and padding.
        QByteArray rewritten;
        QBuffer buffer(&rewritten);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(read.save(&buffer, "BMP"));
        EXPECT_EQ(testsupport::readFile(path), rewritten);

        const bool grey = c.pixels.bands() == 1;
        EXPECT_EQ(read.isGrayscale(), grey);
        // Converted to tightly packed 8-bit formats. Only width × bands bytes of each scan line
        // are compared, so Qt's line padding is ignored.
        const QImage pixels = read.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        size_t length = 0;
        void *expected = c.pixels.write_to_memory(&length);
        const size_t rowBytes = size_t(c.pixels.width() * c.pixels.bands());
        for (int y = 0; y < c.pixels.height(); ++y)
            EXPECT_EQ(
                std::memcmp(pixels.constScanLine(y), static_cast<uchar *>(expected) + y * rowBytes, rowBytes),
                0)
                << "row " << y;
        g_free(expected);
    }
}

// A BMP is written as its rows are computed, never from a whole copy of the photo: a cancel that
// comes while the first rows are written stops the computing there, and leaves no file.
TEST(ImageDestination, ABmpIsWrittenAsItsRowsAreComputed)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    TempDir dir;
    std::atomic<qint64> computed = 0;
    // 1000 × 40000 is 40 million pixels. Cancelling as soon as any pixel exists must stop the
    // write before a tenth of them are computed.
    const VImage tall = countedImage(1000, 40000, computed);
    platform::DestinationOptions options;
    options.isCancelled = [&computed] { return computed.load() > 0; };
    EXPECT_FALSE(platform::ImageDestination::write(
        tall, BitmapFileType::BMP, std::nullopt, dir.file(QStringLiteral("tall.bmp")), options));
    EXPECT_GT(computed.load(), 0);
    EXPECT_LT(computed.load(), qint64(1000) * 40000 / 10);
    EXPECT_EQ(entriesOf(dir.path()), QStringList());
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

TEST(ImageDestination, EveryWriteThatFindsTheDiskFullSaysSo)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    TempDir dir;
    const ImageProperties properties =
        ImageProperties::readFromFile(testsupport::writePhotoWithMetadata(dir.file("camera.jpg")));
    TempDir out;
    // Noise does not compress: every type needs far more than 64 KiB.
    const auto noise = [] { return VImage::gaussnoise(800, 800).cast(VIPS_FORMAT_UCHAR); };
    // Three bands of Gaussian noise at 800 × 800, so every type's file far exceeds the 64 KiB
    // limits used below.
    const VImage photo = noise().bandjoin({noise(), noise()});
    const QString fullDisk = QStringLiteral("the disk holding the output folder is full");
    for (BitmapFileType type : allBitmapFileTypes) {
        SCOPED_TRACE(extensionOf(type));
        const QString path = out.file(QString("out.%1").arg(extensionOf(type)));
        // Every failed write must also leave the output folder empty, whichever error it reports.
        const auto writeError = [&](const std::optional<ImageProperties> &metadata) {
            QString error;
            EXPECT_FALSE(platform::ImageDestination::write(photo, type, metadata, path, {}, &error));
            EXPECT_EQ(entriesOf(out.path()), QStringList());
            return error;
        };
        {
            FullDiskAt disk(64 * 1024);
            EXPECT_EQ(writeError(properties), fullDisk) << "while the pixels are written";
        }
        {
            FileSizeLimit limit(64 * 1024);
            // A per-file size limit must be reported differently from a full disk.
            EXPECT_EQ(writeError(properties), QStringLiteral("the output file cannot be written"))
                << "a file too large";
        }
        // PNG and TIFF take their metadata in a second pass over the file the saver wrote: a disk
        // that takes the first file but not the whole.
        if (type != BitmapFileType::PNG && type != BitmapFileType::TIFF)
            continue;
        // The sizes with and without metadata are measured so that a disk limit of whole − 1 lets
        // the saver's first file fit but not the file with its metadata.
        ASSERT_TRUE(platform::ImageDestination::write(photo, type, std::nullopt, path));
        const qint64 pixelsOnly = fileSize(path);
        ASSERT_TRUE(platform::ImageDestination::write(photo, type, properties, path));
        const qint64 whole = fileSize(path);
        QFile::remove(path);
        // Guards the setup: if the metadata added too little, the limit would catch the pixel pass
        // instead of the metadata pass.
        ASSERT_LT(pixelsOnly, whole - 1);
        FullDiskAt disk(whole - 1);
        EXPECT_EQ(writeError(properties), fullDisk) << "while the metadata is added";
    }
}
