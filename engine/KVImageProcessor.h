#pragma once

#include "model/KVWatermark.h"
#include "platform/Image.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class KVWatermarkPictures;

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
    /// when the watermark draws nothing (a text of no area ...). `photoPath` is the photo's file,
    /// whose date a date stamp prints. An image watermark's picture comes from `pictures` when
    /// given (a batch's, read once for all its photos), else from its stored copy or file for this
    /// call alone. A mark that lies wholly outside the photo (its relative position puts all of it
    /// past an edge, which may hold on one photo's shape and not on another's), and an image
    /// watermark whose mark cannot be made (its picture missing, unreadable, too large or damaged,
    /// its size on this photo out of range), give the photo itself and say why in `failure`, in
    /// the user's language; once `isCancelled` answers true while the picture is decoded, it gives
    /// the photo and no reason.
    platform::Image applyWatermark(
        const KVWatermark &watermark, const platform::Image &photo, const QString &photoPath,
        KVWatermarkPictures *pictures = nullptr, QString *failure = nullptr,
        const std::function<bool()> &isCancelled = [] { return false; }) const;

    /// An image watermark's picture, upright, from its stored copy, else from its file; none when
    /// neither can be read or decoded, or the picture is larger than a watermark picture may be.
    /// Any thread.
    static std::optional<platform::Image> watermarkPicture(const KVWatermark &watermark);

    /// The pixel size, before turning, of an image watermark's mark on a photo of `photoSize` for
    /// a picture of `pictureSize` (upright): the stored or proportional size, the width following
    /// the picture's aspect ratio when the watermark keeps its proportions. None when a stored
    /// side is missing or not positive, or the size is absurd (a side beyond 65536 pixels); a
    /// positive side that rounds to 0 is 1. The preview sizes its image graphics by the same rule.
    static std::optional<QSize> imageMarkSize(
        const KVWatermark &watermark, const QSize &photoSize, const QSize &pictureSize);
};
