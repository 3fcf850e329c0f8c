#include "platform/GifEncoder.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <climits>
#include <cstring>
#include <memory>

namespace platform::gif {

namespace {

using vips::VImage;

// libvips' GIF saver at its default settings: 255 colours (one index stays free), the whole
// quality range, effort 7 (speed 4), full dithering.
constexpr int maximumColours = 255;
constexpr int quantisationSpeed = 4;
constexpr float ditheringLevel = 1.0f;
constexpr int gifSideLimit = 65535;
/// Rows compressed between two looks at the cancel flag.
constexpr int rowsPerCancelCheck = 32;

struct LiqDeleter
{
    void operator()(liq_attr *attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image *image) const { liq_image_destroy(image); }
    void operator()(liq_result *result) const { liq_result_destroy(result); }
};
template<typename T>
using LiqPointer = std::unique_ptr<T, LiqDeleter>;

struct GifCloser
{
    void operator()(GifFileType *gif) const { EGifCloseFile(gif, nullptr); }
};

/// One RGBA frame, four bytes a pixel, row after row.
struct Frame
{
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char[]> bytes;
    size_t pixelCount() const { return size_t(width) * size_t(height); }
};

struct GatherSink
{
    Frame *frame;
    const std::function<bool()> *isCancelled;
    bool refused = false;
};

bool cancelled(const std::function<bool()> &isCancelled)
{
    return isCancelled && isCancelled();
}

int gatherRows(VipsRegion *region, VipsRect *area, void *user)
{
    auto *sink = static_cast<GatherSink *>(user);
    if (cancelled(*sink->isCancelled)) {
        sink->refused = true;
        return -1;
    }
    const size_t rowLength = size_t(sink->frame->width) * 4;
    for (int y = 0; y < area->height; ++y) {
        std::memcpy(sink->frame->bytes.get() + size_t(area->top + y) * rowLength,
            VIPS_REGION_ADDR(region, 0, area->top + y), rowLength);
    }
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

// A pixel is either opaque or fully transparent; transparent ones are black, which gives the
// palette one entry for all of them.
void thresholdAlpha(Frame &frame)
{
    unsigned char *pixel = frame.bytes.get();
    for (size_t i = 0; i < frame.pixelCount(); ++i, pixel += 4) {
        if (pixel[3] >= 128)
            pixel[3] = 255;
        else
            std::memset(pixel, 0, 4);
    }
}

int keepGoing(float, void *user)
{
    return cancelled(*static_cast<const std::function<bool()> *>(user)) ? 0 : 1;
}

struct Palette
{
    LiqPointer<liq_result> result;
    bool hasTransparency = false;
};

// The palette for the frame, fixed so that dithering does not move its colours.
GifResult choosePalette(liq_attr *attr, liq_image *image, Palette &palette)
{
    liq_result *chosen = nullptr;
    const liq_error error = liq_image_quantize(image, attr, &chosen);
    if (error == LIQ_ABORTED)
        return GifResult::cancelled;
    if (error != LIQ_OK)
        return GifResult::colourReductionFailed;
    const LiqPointer<liq_result> first(chosen);
    const liq_palette *colours = liq_get_palette(first.get());
    unsigned char onePixel[4] = {0, 0, 0, 0};
    const LiqPointer<liq_image> carrier(liq_image_create_rgba(attr, onePixel, 1, 1, 0));
    if (!carrier)
        return GifResult::colourReductionFailed;
    for (unsigned i = 0; i < colours->count; ++i)
        liq_image_add_fixed_color(carrier.get(), colours->entries[i]);
    liq_result *fixed = nullptr;
    if (liq_image_quantize(carrier.get(), attr, &fixed) != LIQ_OK)
        return GifResult::colourReductionFailed;
    palette.result.reset(fixed);
    // A transparent entry, when there is one, comes first.
    const liq_palette *final = liq_get_palette(fixed);
    palette.hasTransparency = final->count > 0 && final->entries[0].a == 0;
    return GifResult::written;
}

int writeToStream(GifFileType *gif, const GifByteType *data, int length)
{
    return int(std::fwrite(data, 1, size_t(length), static_cast<std::FILE *>(gif->UserData)));
}

GifResult compress(const Frame &frame, const unsigned char *index, const liq_palette &colours,
    bool hasTransparency, std::FILE *stream, const std::function<bool()> &isCancelled)
{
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
    if (EGifPutScreenDesc(gif.get(), frame.width, frame.height, 8, 0, map.get()) == GIF_ERROR)
        return GifResult::writeFailed;
    if (hasTransparency) {
        // A graphic control block: no delay, index 0 transparent.
        const GifByteType control[4] = {0x01, 0, 0, 0};
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR)
            return GifResult::writeFailed;
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, frame.width, frame.height, false, nullptr) == GIF_ERROR)
        return GifResult::writeFailed;
    for (int y = 0; y < frame.height; ++y) {
        if (y % rowsPerCancelCheck == 0 && cancelled(isCancelled))
            return GifResult::cancelled;
        auto *row = const_cast<GifPixelType *>(index + size_t(y) * size_t(frame.width));
        if (EGifPutLine(gif.get(), row, frame.width) == GIF_ERROR)
            return GifResult::writeFailed;
    }
    // Closing writes the end of the file; the stream itself stays open.
    return EGifCloseFile(gif.release(), &error) == GIF_ERROR ? GifResult::writeFailed : GifResult::written;
}

} // namespace

GifResult writeGif(const VImage &pixels, std::FILE *stream, const std::function<bool()> &isCancelled)
{
    Frame frame;
    frame.width = pixels.width();
    frame.height = pixels.height();
    if (frame.width > gifSideLimit || frame.height > gifSideLimit || frame.pixelCount() > size_t(INT_MAX / 4))
        return GifResult::tooLarge;
    if (cancelled(isCancelled))
        return GifResult::cancelled;

    frame.bytes = std::make_unique_for_overwrite<unsigned char[]>(frame.pixelCount() * 4);
    GatherSink sink {&frame, &isCancelled};
    if (vips_sink_disc(rgbaPixels(pixels).get_image(), gatherRows, &sink) != 0)
        return sink.refused || cancelled(isCancelled) ? GifResult::cancelled : GifResult::pixelsFailed;
    thresholdAlpha(frame);

    const LiqPointer<liq_attr> attr(liq_attr_create());
    if (!attr)
        return GifResult::colourReductionFailed;
    liq_set_max_colors(attr.get(), maximumColours);
    liq_set_quality(attr.get(), 0, 100);
    liq_set_speed(attr.get(), quantisationSpeed);
    auto *cancelFlag = const_cast<std::function<bool()> *>(&isCancelled);
    liq_attr_set_progress_callback(attr.get(), keepGoing, cancelFlag);
    const LiqPointer<liq_image> image(
        liq_image_create_rgba(attr.get(), frame.bytes.get(), frame.width, frame.height, 0));
    if (!image)
        return GifResult::colourReductionFailed;
    Palette palette;
    if (const GifResult chosen = choosePalette(attr.get(), image.get(), palette);
        chosen != GifResult::written)
        return chosen;

    liq_result_set_progress_callback(palette.result.get(), keepGoing, cancelFlag);
    liq_set_dithering_level(palette.result.get(), ditheringLevel);
    const auto index = std::make_unique_for_overwrite<unsigned char[]>(frame.pixelCount());
    const liq_error remapped =
        liq_write_remapped_image(palette.result.get(), image.get(), index.get(), frame.pixelCount());
    if (remapped == LIQ_ABORTED || cancelled(isCancelled))
        return GifResult::cancelled;
    if (remapped != LIQ_OK)
        return GifResult::colourReductionFailed;
    return compress(frame, index.get(), *liq_get_palette(palette.result.get()), palette.hasTransparency,
        stream, isCancelled);
}

} // namespace platform::gif
