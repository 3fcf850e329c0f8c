#pragma once

#include "model/KVWatermark.h"
#include "platform/Image.h"

#include <QString>

/// Composites one watermark onto one photo: the batch calls it once per watermark of the stack,
/// in order, on the photo already upright and resized, and feeds each result into the next call.
///
/// Image, text and date-stamp watermarks become a mark of their own that is turned by the
/// watermark's angle (clockwise) and placed by its relative position: the box of the turned mark
/// goes to the top-left corner at (0, 0), the bottom-right one at (1, 1), and beyond 0 and 1 off
/// the edges by the box's own size. Script watermarks repeat their text over the whole photo.
///
/// Stateless: one shared instance serves every worker thread at once.
class KVImageProcessor
{
public:
    static const KVImageProcessor &shared();

    /// The photo with the watermark drawn over it, always of the photo's size, or the photo itself
    /// when the watermark cannot be applied (an unknown type, an image that cannot be read, a text
    /// of no area, a mark entirely off the photo ...). Nothing is reported. `photoPath` is the
    /// photo's file, whose date a date stamp prints.
    platform::Image applyWatermark(
        const KVWatermark &watermark, const platform::Image &photo, const QString &photoPath) const;
};
