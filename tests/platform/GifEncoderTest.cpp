#include "platform/GifColourReduction.h"
#include "platform/ImageDestination.h"
#include "platform/VipsRuntime.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <memory>

using platform::BitmapFileType;
using platform::gif::GifResult;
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

// The picture's pixels held for the colour reduction, as the GIF writer holds them.
platform::gif::Frame frameOf(const VImage &colour)
{
    const VImage rgba = colour.bandjoin_const({255});
    platform::gif::Frame frame(rgba.width(), rgba.height(), false, false);
    size_t length = 0;
    void *memory = rgba.write_to_memory(&length);
    for (int y = 0; y < frame.height(); ++y)
        frame.storeRow(y, static_cast<const unsigned char *>(memory) + size_t(y) * size_t(frame.width()) * 4);
    g_free(memory);
    return frame;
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

// A GIF write keeps asking whether it was cancelled while it gathers the pixels, reduces their
// colours and compresses them, and stops at the first yes, wherever that comes: it ends cancelled
// and asks no more. (While the colours are reduced it asks every few milliseconds, so a run may ask
// less often than the counted one.) Written through the destination, it leaves no file.
TEST(GifEncoder, AWriteStopsWheneverItIsCancelled)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    const VImage picture = grainyPicture(400, 600);
    std::atomic<int> asked = 0;
    const auto writeCancellingAt = [&](int cancelAt) {
        asked = 0;
        const std::unique_ptr<std::FILE, int (*)(std::FILE *)> stream(std::tmpfile(), std::fclose);
        return platform::gif::writeGif(
            picture, stream.get(), [&asked, cancelAt] { return ++asked > cancelAt; });
    };
    ASSERT_EQ(writeCancellingAt(INT_MAX), GifResult::written);
    const int whole = asked.load();

    for (double share : {0.0, 0.02, 0.1, 0.5, 0.9}) {
        const int cancelAt = int(whole * share);
        SCOPED_TRACE(cancelAt);
        if (writeCancellingAt(cancelAt) == GifResult::written) {
            EXPECT_LE(asked.load(), cancelAt);
            continue;
        }
        EXPECT_EQ(asked.load(), cancelAt + 1);
    }

    TempDir dir;
    asked = 0;
    platform::DestinationOptions options;
    options.isCancelled = [&asked, whole] { return ++asked > whole / 2; };
    QString error;
    EXPECT_FALSE(platform::ImageDestination::write(
        picture, BitmapFileType::GIF, std::nullopt, dir.file(QStringLiteral("out.gif")), options, &error));
    EXPECT_EQ(error, QStringLiteral("cancelled"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList());
}

// Choosing the palette builds a histogram of every row (and, below about 22 megapixels, first a
// noise map from every row), with no other pause in which to look at a stop: it asks as it reads the
// rows, so that a stopped write lets go of the photo's memory soon. A yes ends it with `cancelled`,
// and it asks no more.
TEST(GifEncoder, ChoosingThePaletteAsksAboutAStopAsItReadsTheRows)
{
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    const platform::gif::Frame frame = frameOf(grainyPicture(64, 4096));
    int asks = 0;
    const std::function<bool()> counting = [&asks] {
        ++asks;
        return false;
    };
    platform::gif::StopCheck never(counting);
    ASSERT_EQ(platform::gif::ColourReduction(frame, never).choosePalette(), GifResult::written);
    EXPECT_GE(asks, frame.height() / 64);

    for (const int stopAt : {1, asks / 4, asks / 2, asks - 1}) {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        const std::function<bool()> stopping = [&asked, stopAt] { return ++asked >= stopAt; };
        platform::gif::StopCheck stop(stopping);
        EXPECT_EQ(platform::gif::ColourReduction(frame, stop).choosePalette(), GifResult::cancelled);
        EXPECT_EQ(asked, stopAt);
    }
}
