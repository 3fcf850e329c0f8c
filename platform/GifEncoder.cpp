#include "platform/GifEncoder.h"

#include "platform/AbandonableWork.h"
#include "platform/GifColourReduction.h"

#include <gif_lib.h>

#include <climits>
#include <memory>
#include <new>
#include <vector>

namespace platform::gif {

namespace {

using vips::VImage;

constexpr int gifSideLimit = 65535;
/// Rows compressed between two looks at the stop.
constexpr int rowsPerStopCheck = 32;

/// The colour reduction of one photo: its pixels, and what the reduction hands back. Shared with
/// the reduction's thread, which a stopped write leaves to end by itself.
struct Reduction
{
    Reduction(int width, int height, bool grey, bool hasAlpha)
        : frame(width, height, grey, hasAlpha)
    { }

    Frame frame;
    GifResult result = GifResult::colourReductionFailed;
    /// One palette index a pixel, row after row, and where each row starts.
    std::unique_ptr<unsigned char[]> indexes;
    std::vector<unsigned char *> rows;
    liq_palette palette {};
    bool hasTransparency = false;
};

struct GifCloser
{
    void operator()(GifFileType *gif) const { EGifCloseFile(gif, nullptr); }
};

struct GatherSink
{
    Frame *frame;
    StopCheck *stop;
    bool refused = false;
};

int gatherRows(VipsRegion *region, VipsRect *area, void *user)
{
    auto *sink = static_cast<GatherSink *>(user);
    if ((*sink->stop)()) {
        sink->refused = true;
        return -1;
    }
    for (int y = area->top; y < VIPS_RECT_BOTTOM(area); ++y)
        sink->frame->storeRow(y, VIPS_REGION_ADDR(region, 0, y));
    return 0;
}

// The pixels as 8-bit sRGB with an alpha band, as the colour reduction takes them.
VImage rgbaPixels(const VImage &pixels)
{
    VImage rgba = pixels.bands() < 3 ? pixels.colourspace(VIPS_INTERPRETATION_sRGB) : pixels;
    if (rgba.format() != VIPS_FORMAT_UCHAR)
        rgba = rgba.cast(VIPS_FORMAT_UCHAR);
    return rgba.bands() == 4 ? rgba : rgba.bandjoin_const({255});
}

// Chooses the palette and dithers the frame onto it, then lets the frame go. Gives up soon after
// `abandoned` turns true. Throws nothing: it runs on a thread of its own.
void reduceColours(Reduction &reduction, const std::atomic<bool> &abandoned)
{
    const std::function<bool()> isAbandoned = [&abandoned] { return abandoned.load(); };
    StopCheck stop(isAbandoned);
    ColourReduction colours(reduction.frame, stop);
    reduction.result = colours.choosePalette();
    if (reduction.result != GifResult::written)
        return;
    const size_t width = size_t(reduction.frame.width());
    const size_t height = size_t(reduction.frame.height());
    try {
        reduction.indexes = std::make_unique_for_overwrite<unsigned char[]>(width * height);
        reduction.rows.resize(height);
    } catch (const std::bad_alloc &) {
        reduction.result = GifResult::colourReductionFailed;
        return;
    }
    for (size_t y = 0; y < height; ++y)
        reduction.rows[y] = reduction.indexes.get() + y * width;
    reduction.result = colours.dither(reduction.rows.data());
    if (reduction.result != GifResult::written)
        return;
    reduction.palette = colours.palette();
    reduction.hasTransparency = colours.hasTransparency();
    reduction.frame.release();
}

int writeToStream(GifFileType *gif, const GifByteType *data, int length)
{
    return int(std::fwrite(data, 1, size_t(length), static_cast<std::FILE *>(gif->UserData)));
}

GifResult compress(int width, const std::vector<unsigned char *> &rows, const liq_palette &colours,
    bool hasTransparency, std::FILE *stream, StopCheck &stop)
{
    const int height = int(rows.size());
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(stream, writeToStream, &error));
    if (!gif)
        return GifResult::writeFailed;
    EGifSetGifVersion(gif.get(), true);
    int bits = 1;
    while ((1 << bits) < int(colours.count))
        ++bits;
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> map(
        GifMakeMapObject(1 << bits, nullptr), GifFreeMapObject);
    if (!map)
        return GifResult::writeFailed;
    for (unsigned i = 0; i < colours.count; ++i)
        map->Colors[i] = {colours.entries[i].r, colours.entries[i].g, colours.entries[i].b};
    if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) == GIF_ERROR)
        return GifResult::writeFailed;
    if (hasTransparency) {
        // A graphic control block: no delay, index 0 transparent.
        const GifByteType control[4] = {0x01, 0, 0, 0};
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR)
            return GifResult::writeFailed;
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return GifResult::writeFailed;
    for (int y = 0; y < height; ++y) {
        if (y % rowsPerStopCheck == 0 && stop())
            return GifResult::cancelled;
        if (EGifPutLine(gif.get(), rows[size_t(y)], width) == GIF_ERROR)
            return GifResult::writeFailed;
    }
    // Closing writes the end of the file; the stream itself stays open.
    return EGifCloseFile(gif.release(), &error) == GIF_ERROR ? GifResult::writeFailed : GifResult::written;
}

} // namespace

GifResult writeGif(const VImage &pixels, std::FILE *stream, const std::function<bool()> &isCancelled)
{
    const int width = pixels.width();
    const int height = pixels.height();
    const size_t pixelCount = size_t(width) * size_t(height);
    if (width > gifSideLimit || height > gifSideLimit || pixelCount > size_t(INT_MAX / 4))
        return GifResult::tooLarge;
    StopCheck stop(isCancelled);
    if (stop())
        return GifResult::cancelled;

    const bool grey = pixels.bands() < 3;
    const auto reduction = std::make_shared<Reduction>(width, height, grey, pixels.bands() == (grey ? 2 : 4));
    GatherSink sink {&reduction->frame, &stop};
    if (vips_sink_disc(rgbaPixels(pixels).get_image(), gatherRows, &sink) != 0)
        return sink.refused || stop() ? GifResult::cancelled : GifResult::pixelsFailed;

    // The colour reduction has stages that answer no stop for a second or more on a large photo;
    // a stop lets the write go at once and leaves them to end on their own thread.
    const bool reduced = abandonableWork::run(
        [reduction](const std::atomic<bool> &abandoned) { reduceColours(*reduction, abandoned); },
        [&stop] { return stop(); });
    if (!reduced)
        return GifResult::cancelled;
    if (reduction->result != GifResult::written)
        return reduction->result;
    return compress(width, reduction->rows, reduction->palette, reduction->hasTransparency, stream, stop);
}

} // namespace platform::gif
