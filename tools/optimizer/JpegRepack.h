#pragma once

#include "Optimization.h"

namespace optimizer {

/// Repacks a JPEG file without touching its image data: the quantised coefficients are copied
/// unchanged, the Huffman tables are optimised for this image, and the file is written both as
/// baseline and as progressive, keeping the smaller. Every marker of the original (JFIF, EXIF, ICC
/// profile, XMP, IPTC, comments, Adobe, any other application marker) is written back in its order.
///
/// The result is decoded again and its coefficients, quantisation tables and markers compared with
/// the original's before it is offered. A file with warnings while reading (truncated, corrupt
/// data), or with data after its end marker, is refused.
Result repackJpeg(const Bytes &original);

} // namespace optimizer
