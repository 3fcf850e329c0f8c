#pragma once

#include "model/KVWatermark.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>

/// What the image watermark panel knows of watermark pictures: the file the user picks, the
/// picture a watermark already holds, and the size rules of its width and height fields. Sizes are
/// of the picture upright (its own orientation applied), as the preview and the batch draw it.
/// Main thread; the reads are of headers, except `choose`, which converts the whole picture.
namespace watermarkImageFile {

/// The largest width or height, in pixels, of an image watermark.
constexpr int maxDimensionValue = int(KVWatermark::imageSideRange.maximum);

/// Why a picked file cannot become the watermark's picture.
enum class Problem {
    /// Nothing at the path.
    missing,
    /// Not a raster image that can be read (damaged, a vector document, a folder, another kind of
    /// file).
    unreadable,
    /// Beyond `platform::WatermarkPictureLimit`.
    tooLarge,
};

/// A picture the user picked, ready to be stored.
struct Chosen
{
    QString path;
    /// The stored copy (TIFF, upright).
    QByteArray data;
    QSize size;
    /// More than one frame: only the first is used.
    bool isAnimated = false;
};

struct Choice
{
    std::optional<Chosen> picture;
    Problem problem = Problem::unreadable;
    /// The picture's size when it is too large.
    QSize size;
};

/// Reads the file at `path` as a watermark picture.
Choice choose(const QString &path);

/// The size of the picture the watermark holds: from its stored copy when that can be read, else
/// from its file; none when neither can, or the picture is too large to be drawn.
std::optional<QSize> pictureSize(const KVWatermark &watermark);

/// The upright pixel size of the photo at `path`; none when it cannot be read.
std::optional<QSize> photoSize(const QString &path);

/// `picture` made to fit inside `photo` without being enlarged, keeping its aspect ratio; no side
/// ends up below 1 pixel, however thin the picture.
QSize fitInside(const QSize &picture, const QSize &photo);

/// The other side for `typed` under the aspect ratio of `natural`, when one side is typed and the
/// proportions are kept: (typed side, other side), both within 1 to `maxDimensionValue`. When the
/// other side would pass the largest value, it stops there and the typed side follows the ratio
/// back. `alongWidth` says the typed side is the width.
std::pair<int, int> constrainedSides(int typed, bool alongWidth, const QSizeF &natural);

} // namespace watermarkImageFile
