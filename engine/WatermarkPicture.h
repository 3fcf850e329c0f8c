#pragma once

#include "model/KVWatermark.h"
#include "platform/Image.h"
#include "platform/ImageSource.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

/// The picture of an image watermark: where it is read from, why it cannot be, and its pixels
/// decoded only as large as they are needed.
///
/// A watermark's picture is its stored copy when that can be read, else the file at its path (a
/// regular file only: a pipe named like a picture would block the reader). Sizes are of the
/// picture upright, its own orientation applied. Any thread; nothing here is kept between calls.
namespace watermarkPicture {

/// Why a watermark's picture cannot be drawn.
enum class Problem {
    /// No stored copy, and nothing at its path.
    missing,
    /// Not an image Korvane reads, or its header is damaged.
    unreadable,
    /// Larger than `platform::WatermarkPictureLimit` allows.
    tooLarge,
    /// Its header reads but its pixels do not: the file is cut short or damaged.
    damaged,
};

/// A watermark's picture opened from its header, or why it cannot be.
struct Opened
{
    /// Set when the picture can be decoded as far as its header tells.
    std::optional<platform::ImageSource> source;
    /// Why there is no source.
    Problem problem = Problem::missing;
    /// The upright size, when the header could be read (a picture too large has one).
    QSize size;
};

/// How a message names the watermark's picture: its path, or that it is stored in the preset.
QString name(const KVWatermark &watermark);

/// The sentence that tells the user why the watermark's picture cannot be drawn, naming the
/// picture; `size` is the picture's, for a picture too large.
QString problemText(Problem problem, const KVWatermark &watermark, const QSize &size);

/// Whether the watermark names a picture at all: a path or a stored copy.
bool isGiven(const KVWatermark &watermark);

/// Opens the watermark's picture, reading its header only; a picture beyond the limit gets no
/// source.
Opened open(const KVWatermark &watermark);

/// The picture upright at exactly `size` (its own size when `size` is empty), decoded as a stream
/// and reduced while decoding where the type allows, so that no more than the result and a few
/// rows are held at once. None when the pixels cannot be decoded, or once `isCancelled` (asked as
/// the rows are made) answers true.
std::optional<platform::Image> decode(
    const platform::ImageSource &source, const QSize &size = {},
    const std::function<bool()> &isCancelled = [] { return false; });

/// Whether the picture's pixels can all be decoded: it is decoded at the smallest size that
/// still reads every row.
bool decodes(const platform::ImageSource &source);

} // namespace watermarkPicture
