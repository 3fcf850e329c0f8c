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
/// The work is gathering the pixels into one buffer, reducing them to the palette, dithering them
/// onto it and compressing the result; each step asks `isCancelled` as it goes (every few rows),
/// so a cancel ends a write of even a large photo at once, with `cancelled`. Whatever was written to
/// `stream` by then is incomplete; the caller discards it. The stream stays open.
GifResult writeGif(const vips::VImage &pixels, std::FILE *stream, const std::function<bool()> &isCancelled);

} // namespace platform::gif
