#pragma once

#include <vips/vips8>

#include <QByteArray>
#include <QString>

namespace fixtures {

/// What a HEIC fixture holds besides its pixels.
struct HeicContents
{
    /// The longer side of an embedded preview, as cameras write one; 0: no preview.
    int previewSide = 0;
    /// An ICC profile embedded as the image's colour profile; empty: none.
    QByteArray iccProfile;
    /// An EXIF block (TIFF structure, without the "Exif" header) attached to the image; empty: none.
    QByteArray exif;
    int quality = 80;
};

/// Writes `image` (8-bit sRGB, 3 bands) as a HEIC file with `contents`. False when no HEVC
/// encoder is available or the file cannot be written.
bool writeHeic(const vips::VImage &image, const QString &path, const HeicContents &contents);

/// Writes `image` as a HEIC file that embeds a preview of it at most `previewSide` pixels on its
/// longer side.
inline bool writeHeicWithPreview(
    const vips::VImage &image, const QString &path, int previewSide, int quality = 80)
{
    HeicContents contents;
    contents.previewSide = previewSide;
    contents.quality = quality;
    return writeHeic(image, path, contents);
}

} // namespace fixtures
