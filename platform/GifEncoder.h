#pragma once

#include <vips/vips8>

#include <cstdio>
#include <functional>

namespace platform::gif {

/// How a GIF write ended.
enum class GifResult {
    written,
    cancelled,
    /// A side over 65535 pixels, or more pixels than the colour reduction takes.
    tooLarge,
    /// The pixels could not be computed (reading the photo or a step after it failed).
    pixelsFailed,
    colourReductionFailed,
    writeFailed,
};

/// Writes `pixels` (8-bit sRGB or grey, with or without an alpha band) to `stream` as a still GIF:
/// one palette of at most 255 colours chosen for the photo, Floyd-Steinberg dithering at full
/// strength, pixels whose alpha is below half transparent. The colours and the dithering are those
/// of libvips' own GIF saver at its default settings, so a photo looks the same either way.
///
/// The work is gathering the pixels, choosing the palette, dithering the pixels onto it and
/// compressing the result. The pixels are held once, in the fewest bytes the colour reduction needs
/// (one a pixel for grey, three for colour, one bit more for alpha), and the dithered result takes
/// one byte a pixel: a colour photo needs about four bytes a pixel at its peak. Each step answers
/// `isCancelled` at once: gathering and compressing ask every few rows; the palette and the
/// dithering run on a thread of their own while the write asks every few milliseconds, and a yes
/// ends the write with `cancelled` straight away, leaving that thread to give up by itself within
/// the stage it is in. Whatever was written to `stream` by then is incomplete; the caller discards
/// it. The stream stays open.
GifResult writeGif(const vips::VImage &pixels, std::FILE *stream, const std::function<bool()> &isCancelled);

} // namespace platform::gif
