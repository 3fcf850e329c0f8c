#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace platform {

/// Small previews of image files for lists and strips, made with shrink-on-load (a JPEG is
/// decoded at a fraction of its size, a file with an embedded preview uses it where it is big
/// enough) and turned upright by the file's orientation.
///
/// Every member is stateless and safe on any thread; a thread that made thumbnails should call
/// `threadFinished()` before it ends. No member throws: a file that cannot be read gives none.
class Thumbnailer
{
public:
    /// What a file's header says of its first image, read without decoding pixels.
    struct Header
    {
        qint64 pixelWidth = 0;
        qint64 pixelHeight = 0;
        /// The stored orientation, 1 to 8, or 0 when the file has none.
        int orientation = 0;
    };

    /// The header of the file's first image; none when the file is missing or not an image
    /// that can be read.
    static std::optional<Header> readHeader(const QString &path);

    /// An upright thumbnail of the file that fits within `maximumSize` pixels (its aspect ratio
    /// kept), as 8-bit sRGB: `Format_RGB888` when opaque, `Format_ARGB32_Premultiplied` with
    /// alpha. A null image when the path is empty, the file is missing, damaged or not an image.
    static QImage imageWithPreviewOfFileAtPath(const QString &path, const QSize &maximumSize);

    /// Releases what libvips keeps for the calling thread.
    static void threadFinished();
};

} // namespace platform
