#include "platform/ImageDestination.h"
#include "platform/VipsRuntime.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>

using platform::BitmapFileType;
using testsupport::TempDir;
using vips::VImage;

namespace {

// A photo-like picture: smooth gradients under grain, so that choosing the palette and dithering
// onto it have real work to do.
VImage grainyPicture(int width, int height)
{
    const VImage xyz = VImage::xyz(width, height);
    const VImage x = xyz.extract_band(0).linear(255.0 / width, 0);
    const VImage y = xyz.extract_band(1).linear(255.0 / height, 0);
    const auto grain = [&](int seed) {
        return VImage::gaussnoise(width, height, VImage::option()->set("sigma", 12.0)->set("seed", seed));
    };
    return VImage::bandjoin({x + grain(1), y + grain(2), (x + y).linear(0.5, 0) + grain(3)})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The left 40 % opaque, a band of half-transparent pixels, the rest transparent.
VImage withAlpha(const VImage &colour)
{
    const VImage x = VImage::xyz(colour.width(), colour.height()).extract_band(0);
    const VImage alpha =
        (x < colour.width() * 0.4).ifthenelse(255, (x < colour.width() * 0.6).ifthenelse(140, 60));
    return colour.bandjoin(alpha.cast(VIPS_FORMAT_UCHAR));
}

VImage grey(const VImage &colour)
{
    return colour.extract_band(0).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// GIF output has the palette, dithering and transparency of libvips' own saver: the pictures read
// back pixel for pixel the same.
TEST(GifEncoder, WritesTheColoursOfTheLibrarySaver)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    TempDir dir;
    const VImage colour = grainyPicture(300, 200);
    const struct
    {
        const char *name;
        VImage pixels;
    } cases[] = {
        {"colour", colour},
        {"grey", grey(colour)},
        {"colour with alpha", withAlpha(colour)},
        {"grey with alpha", withAlpha(grey(colour))},
        {"few colours", (colour / 64).cast(VIPS_FORMAT_UCHAR) * 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString ours = dir.file(QStringLiteral("ours.gif"));
        const QString library = dir.file(QStringLiteral("library.gif"));
        QString error;
        ASSERT_TRUE(
            platform::ImageDestination::write(c.pixels, BitmapFileType::GIF, std::nullopt, ours, {}, &error))
            << error.toStdString();
        c.pixels.gifsave(library.toUtf8().constData());
        const VImage a = VImage::new_from_file(ours.toUtf8().constData());
        const VImage b = VImage::new_from_file(library.toUtf8().constData());
        ASSERT_EQ(a.bands(), b.bands());
        EXPECT_EQ((a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().max(), 0.0);
    }
}

// A GIF write keeps asking whether it was cancelled while it reduces, dithers and compresses the
// photo (at least once for every row), and stops at the first yes, wherever that comes: no file is
// left and the write fails as cancelled.
TEST(GifEncoder, AWriteStopsWheneverItIsCancelled)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    TempDir dir;
    const VImage picture = grainyPicture(400, 600);
    const QString path = dir.file(QStringLiteral("out.gif"));

    std::atomic<int> asked = 0;
    platform::DestinationOptions counting;
    counting.isCancelled = [&asked] {
        ++asked;
        return false;
    };
    ASSERT_TRUE(
        platform::ImageDestination::write(picture, BitmapFileType::GIF, std::nullopt, path, counting));
    const int whole = asked.load();
    EXPECT_GE(whole, picture.height());
    QFile::remove(path);

    for (double share : {0.1, 0.5, 0.9, 0.99}) {
        const int cancelAt = int(whole * share);
        SCOPED_TRACE(cancelAt);
        asked = 0;
        platform::DestinationOptions options;
        options.isCancelled = [&asked, cancelAt] { return ++asked > cancelAt; };
        QString error;
        EXPECT_FALSE(platform::ImageDestination::write(
            picture, BitmapFileType::GIF, std::nullopt, path, options, &error));
        EXPECT_EQ(error, QStringLiteral("cancelled"));
        // Once told, it asks again only on its way out.
        EXPECT_LE(asked.load(), cancelAt + 3);
        EXPECT_EQ(entriesOf(dir.path()), QStringList());
    }
}
