#pragma once

#include "platform/TemporaryOutputFile.h"

#include <vips/vips8>

#include <functional>

namespace platform::bmp {

/// How a BMP write ended.
enum class BmpResult {
    written,
    cancelled,
    /// The file would be larger than the 2 GiB its header (as Qt's codec reads it) can describe.
    tooLarge,
    /// The pixels could not be computed (reading the photo or a step after it failed).
    pixelsFailed,
    /// A write into the file failed; the file knows why.
    writeFailed,
};

/// Writes `pixels` (8-bit, one grey band or three sRGB bands) into `file` as an uncompressed BMP
/// with the 40-byte info header, laid out as Qt's codec writes one, so that Qt and any other reader
/// read it back alike: grey as 8 bits a pixel over a palette of the 256 greys, colour as 24 bits a
/// pixel in blue, green, red order; rows bottom-up, each padded with zeros to a multiple of four
/// bytes; the resolution the image carries (its xres and yres).
///
/// The rows are computed a strip at a time, top down, and each strip is written at its place in
/// the file, so that no more than a few strips are held however large the photo. `isCancelled` is
/// asked before each strip; a cancel ends the write with `cancelled`. Whatever was written by then
/// is incomplete; the caller discards it. The file stays open.
BmpResult writeBmp(
    const vips::VImage &pixels, TemporaryOutputFile &file, const std::function<bool()> &isCancelled);

} // namespace platform::bmp
