#pragma once

#include <QSize>

namespace platform {

/// The largest picture taken for an image watermark, whatever its file's header claims.
///
/// A watermark's picture is decoded whole, once for the stored copy and once for each size it is
/// drawn at, and a compressed file a few hundred kilobytes long can claim billions of pixels. A
/// picture beyond the limit is refused from its header, before any of its pixels are decoded:
/// when it is chosen, when it is stored, and before a batch starts.
namespace WatermarkPictureLimit {

/// The longest side, in pixels.
constexpr int maximumSide = 20000;
/// The most pixels in all (100 megapixels).
constexpr qint64 maximumPixels = 100'000'000;

/// True when a picture of this size is within the limit.
inline bool allows(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= maximumSide
        && size.height() <= maximumSide && qint64(size.width()) * size.height() <= maximumPixels;
}

} // namespace WatermarkPictureLimit

} // namespace platform
