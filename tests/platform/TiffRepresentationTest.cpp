/*
 * Checks that TiffRepresentation turns encoded raster images into TIFF bytes of the same size,
 * pixels and alpha, stores them upright without EXIF data, and refuses non-raster, damaged or
 * oversized input. It also checks that fromFile reads only regular files. The helpers build a
 * patterned libvips image, encode it through the saver picked by a format suffix, decode TIFF
 * bytes back into memory and cut files short. Each test first requires the vips runtime to start,
 * because every helper calls into libvips.
 */
#include "platform/TiffRepresentation.h"

#include "platform/VipsRuntime.h"
#include "support/TestSupport.h"

#include <vips/vips8>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace TiffRepresentation = platform::TiffRepresentation;

namespace {

// A small image with distinct pixels: band b of pixel (x, y) is 10·x + 40·y + b.
vips::VImage pattern(int width, int height, int bands)
{
    // xyz gives a two-band image whose band 0 is the x coordinate and band 1 the y coordinate. So
    // pixel (4, 2) has base value 40 + 80 = 120.
    vips::VImage x = vips::VImage::xyz(width, height);
    vips::VImage value = x[0] * 10 + x[1] * 40;
    std::vector<vips::VImage> channels;
    for (int b = 0; b < bands; ++b)
        channels.push_back(value + b);
    // For the 5×3 images, the largest value is 120 + 3 = 123, which fits in a byte. Tagging the
    // bands as sRGB lets the savers treat three or four bands as colour.
    return vips::VImage::bandjoin(channels)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QByteArray encode(const vips::VImage &image, const char *format)
{
    // write_to_buffer chooses the saver from the suffix, with options in brackets such as
    // "[Q=95]". It hands back a glib-allocated block, which is copied into the QByteArray and then
    // released with g_free.
    void *data = nullptr;
    size_t length = 0;
    image.write_to_buffer(format, &data, &length);
    QByteArray bytes(static_cast<const char *>(data), qsizetype(length));
    g_free(data);
    return bytes;
}

vips::VImage decodeTiff(const QByteArray &tiff)
{
    // copy_memory decodes the pixels into memory the image owns, so the result no longer reads
    // from the QByteArray's bytes.
    return vips::VImage::new_from_buffer(tiff.constData(), size_t(tiff.size()), "").copy_memory();
}

// The first two thirds of a file: the header reads, the pixels stop part way.
QByteArray cutShort(const QByteArray &file)
{
    // Integer division: a 900-byte file keeps its first 600 bytes.
    return file.left(file.size() * 2 / 3);
}

QByteArray bmp(const QSize &size)
{
    // A solid-coloured image written by Qt's own BMP writer rather than by libvips.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

TEST(TiffRepresentation, ConvertsRasterImagesToTiffKeepingPixelsAndAlpha)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    // Qt writes the BMP here with the same values as pattern(). So the check at (4, 2) expects 120
    // and 122 for every case of three or more bands.
    QImage bmpSource(5, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            bmpSource.setPixel(x, y, qRgb(10 * x + 40 * y, 10 * x + 40 * y + 1, 10 * x + 40 * y + 2));
    }
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    bmpBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(bmpSource.save(&bmpBuffer, "BMP"));

    struct Case
    {
        const char *name;
        QByteArray bytes;
        int bands;
    };
    // GIF keeps one band, so only its size is checked. Band counts are compared with >=, so a TIFF
    // carrying more bands than its source still passes.
    const Case cases[] = {
        {"PNG with alpha", encode(pattern(5, 3, 4), ".png"), 4},
        {"PNG", encode(pattern(5, 3, 3), ".png"), 3},
        {"GIF", encode(pattern(5, 3, 3).extract_band(0), ".gif"), 1},
        {"TIFF", encode(pattern(5, 3, 4), ".tif"), 4},
        {"WebP lossless", encode(pattern(5, 3, 4), ".webp[lossless]"), 4},
        {"BMP", bmp, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> tiff = TiffRepresentation::fromData(c.bytes);
        ASSERT_TRUE(tiff.has_value());
        // Every TIFF opens with its byte order mark: "II" for little-endian, "MM" for big-endian.
        ASSERT_TRUE(tiff->startsWith("II") || tiff->startsWith("MM"));
        const vips::VImage image = decodeTiff(*tiff);
        EXPECT_EQ(image.width(), 5);
        EXPECT_EQ(image.height(), 3);
        EXPECT_GE(image.bands(), c.bands);
        if (c.bands >= 3) {
            // (4, 2) is the bottom-right pixel of the 5×3 image: 10·4 + 40·2 = 120 in band 0, 122
            // in band 2 and 123 in the alpha band 3.
            const std::vector<double> pixel = image.getpoint(4, 2);
            EXPECT_EQ(pixel[0], 120);
            EXPECT_EQ(pixel[2], 122);
            if (c.bands == 4) {
                EXPECT_EQ(pixel[3], 123);
            }
        }
    }
}

TEST(TiffRepresentation, StoresTheImageUprightWithoutPhotoMetadata)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    vips::VImage source = pattern(6, 2, 3).copy();
    // With orientation 6, a 6×2 image stored upright becomes 2 pixels wide and 6 high.
    source.set("orientation", 6); // shown turned 90 degrees clockwise
    const QByteArray jpeg = encode(source, ".jpg[Q=95]");
    // The JPEG must really carry EXIF data, or the later check for its absence would prove
    // nothing.
    ASSERT_TRUE(
        vips::VImage::new_from_buffer(jpeg.constData(), size_t(jpeg.size()), "").get_typeof("exif-data"));

    const std::optional<QByteArray> tiff = TiffRepresentation::fromData(jpeg);
    ASSERT_TRUE(tiff.has_value());
    const vips::VImage image = decodeTiff(*tiff);
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.height(), 6);
    // get_typeof returns 0 for a field that is absent. Orientation may be missing or 1, both
    // meaning no turn.
    EXPECT_EQ(image.get_typeof("exif-data"), 0u);
    EXPECT_TRUE(image.get_typeof("orientation") == 0 || image.get_int("orientation") == 1);
}

TEST(TiffRepresentation, RefusesWhatIsNotARasterImage)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    const QByteArray png = encode(pattern(5, 3, 3), ".png");
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The size limits are shown by 20001×1, one pixel too wide, and by 10001×10000. That second
    // image is 100,010,000 pixels, over the 100-megapixel limit, while each side stays within
    // 20000.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("just some words, not an image")},
        {"SVG",
            QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                       R"(<rect width="10" height="10" fill="red"/></svg>)")},
        {"PDF",
            QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")},
        {"truncated PNG", png.left(30)},
        {"PNG cut short in its pixels", cutShort(encode(pattern(64, 64, 3), ".png"))},
        {"BMP header only", QByteArray("BM\x36\x00\x00\x00", 6)},
        {"BMP cut short in its pixels", cutShort(bmp(QSize(64, 64)))},
        {"wider than 20000 pixels", encode(vips::VImage::black(20001, 1), ".png")},
        {"more than 100 megapixels", encode(vips::VImage::black(10001, 10000), ".png")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(TiffRepresentation::fromData(c.bytes).has_value());
    }
}

TEST(TiffRepresentation, ReadsRegularFilesOnly)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    const testsupport::TempDir dir;
    const QString png = dir.write(QStringLiteral("logo.png"), encode(pattern(5, 3, 4), ".png"));
    const QString fifo = dir.file(QStringLiteral("pipe.png"));
    // mkfifo makes a named pipe; opening it for reading would wait for a writer.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

    const std::optional<QByteArray> tiff = TiffRepresentation::fromFile(png);
    ASSERT_TRUE(tiff.has_value());
    EXPECT_EQ(decodeTiff(*tiff).width(), 5);

    // The timer bounds all four refusals together, so a call that waits on the pipe fails the test
    // instead of passing late.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(TiffRepresentation::fromFile(fifo).has_value()); // would block if it were opened
    EXPECT_FALSE(TiffRepresentation::fromFile(dir.path()).has_value());
    EXPECT_FALSE(TiffRepresentation::fromFile(dir.file(QStringLiteral("missing.png"))).has_value());
    EXPECT_FALSE(TiffRepresentation::fromFile(QString()).has_value());
    EXPECT_LT(timer.elapsed(), 5000);
}
