#pragma once

#include "platform/Image.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace platform {

/// What a file holds, read from its header without decoding the pixels.
struct ImageInfo
{
    /// From the contents ("public.jpeg" ...; see `FileTypes`).
    QString typeIdentifier;
    /// The decoded raster, in the layout the file stores it.
    QSize size;
    PixelFormat format;
    /// The EXIF orientation (1 to 8) of the decoded pixels: what turns them upright. HEIC and
    /// HEIF pixels come upright from the decoder, so theirs is 1 whatever the file's tag says.
    int orientation = 1;

    /// The size once turned upright (sides swapped for orientations 5 to 8).
    QSize uprightSize() const { return orientation >= 5 && orientation <= 8 ? size.transposed() : size; }
};

/// How to decode an image.
struct LoadOptions
{
    /// Sequential access is cheapest for a pipeline that reads the rows once from top to bottom;
    /// operations that need the rows in another order then compute them into memory first.
    PixelAccess access = PixelAccess::random;
    /// When not empty, a JPEG is decoded at 1/2, 1/4 or 1/8 of its size (cheaply, during decoding)
    /// as long as the result still covers this size in the stored layout. Other types decode at
    /// full size.
    QSize minimumSize;
};

/// An image file (or the bytes of one) opened for reading: JPEG, PNG (8 and 16 bit, palette,
/// grey), GIF (first frame), TIFF (first page) and HEIC/HEIF through libvips, BMP through Qt's
/// codec. The type is told from the contents, never from the name. Opening reads the header only;
/// pixels are decoded lazily when an image from it is evaluated. A truncated file fails at
/// evaluation instead of coming out half grey. No libvips exception leaves this class.
class ImageSource
{
public:
    /// None when the file cannot be read, is of no type above, or its header is damaged.
    static std::optional<ImageSource> open(const QString &path);
    /// The same for file contents held in memory (copied, so `data` may go away).
    static std::optional<ImageSource> openData(const QByteArray &data);

    const ImageInfo &info() const { return m_info; }

    /// The image in the stored layout (turn it upright with `Image::oriented(info().orientation)`).
    std::optional<Image> image(const LoadOptions &options = {}) const;

    /// Whether all of the pixel data decodes: false for a file cut short or damaged after its
    /// header, whose images fail only when their pixels are computed. Decodes the whole file (a
    /// JPEG at 1/8 of its size), so it is asked once something has failed.
    bool decodesCompletely() const;

    /// A reduced copy that fits inside `box` with its aspect ratio (never enlarged), decoded with
    /// the cheapest reduction the type allows and finished with Lanczos; stored layout.
    std::optional<Image> thumbnail(const QSize &box) const;

    /// The small preview picture a camera embeds in a HEIC or HEIF file, upright like the main
    /// image: decoding it takes milliseconds where the main image takes seconds. None for other
    /// types, and when the file has none or it cannot be read.
    std::optional<Image> embeddedPreview() const;

private:
    ImageSource() = default;
    bool readHeader();
    std::optional<Image> loadWithVips(const LoadOptions &options, bool embeddedPreview = false) const;
    std::optional<Image> loadWithQt() const;

    QString m_path;
    QByteArray m_data;
    ImageInfo m_info;
    // The header as libvips read it (random access); reused for loads with the default options.
    Image m_header;
};

} // namespace platform
