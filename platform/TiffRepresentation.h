#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

/// The stored form of a watermark image: a TIFF of the image's first bitmap (first page or
/// frame), upright, with its colour profile and alpha channel and without the photo metadata
/// (EXIF, XMP, IPTC) a source may carry.
///
/// Only raster images are taken (JPEG, PNG, GIF, TIFF, BMP, HEIF, WebP); vector documents and
/// anything else give none, as do images beyond `WatermarkPictureLimit` and images whose data is cut
/// short or damaged.
/// Nothing here throws.
namespace TiffRepresentation {

/// The TIFF form of encoded image bytes.
std::optional<QByteArray> fromData(const QByteArray &bytes);

/// The TIFF form of an image file; none unless the path names a regular file (a FIFO or a
/// device is never opened).
std::optional<QByteArray> fromFile(const QString &path);

} // namespace TiffRepresentation

} // namespace platform
