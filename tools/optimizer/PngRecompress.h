#pragma once

#include "Optimization.h"

namespace optimizer {

/// Re-compresses the image data of a PNG file: the scanlines are filtered by a few strategies (the
/// file's own filters, each fixed filter, and the row-by-row smallest sum), the most promising is
/// compressed with zopfli at `iterations`, and every other chunk is written back unchanged, in its
/// order. The pixels stay exactly as they were, which is checked by decoding the result and the
/// original side by side before the result is offered.
///
/// A file with a bad checksum, missing or misplaced chunks, image data that is short or too long,
/// or anything after its end chunk is refused.
Result recompressPng(const Bytes &original, int iterations);

} // namespace optimizer
