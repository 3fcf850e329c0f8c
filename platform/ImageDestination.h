#pragma once

#include "platform/BitmapFileType.h"
#include "platform/ImageProperties.h"

#include <vips/vips8>

#include <QString>

#include <functional>
#include <optional>

namespace platform {

struct DestinationOptions
{
    /// Quality of JPEG output on the IJG scale, 1 to 100.
    int jpegQuality = 80;
    /// Asked before each step and while the pixels are written; true stops the write.
    std::function<bool()> isCancelled;
    /// When set, the finished file never replaces one at the target: a file that appeared there
    /// after the name was chosen is left alone and this is asked for the next free name (none:
    /// the write fails). When not set, the finished file replaces the target.
    std::function<std::optional<QString>()> nextFreePath;
};

/// Writes one image file of a chosen type with its metadata and colour profile.
///
/// The pixels are written as they are (layout, colour space), only reduced to what the type can
/// store: JPEG is baseline 8-bit grey or colour with optimised Huffman tables (Korvane's own
/// encoder); BMP is 8-bit colour or grey; both lose the alpha band by compositing on black. PNG and
/// TIFF keep 16-bit samples and alpha, GIF keeps transparency. The ICC profile attached to the
/// image ("icc-profile-data") is embedded in JPEG, PNG and TIFF; metadata the source's loader left
/// on the image is never written, only `properties`: EXIF, XMP and IPTC in JPEG and TIFF; EXIF
/// (eXIf), XMP and the {PNG} text entries in PNG; none in GIF and BMP. XMP is one packet, except
/// in a JPEG where it does not fit one marker: there it is extended XMP (see `jpegXmp`). The
/// resolution comes from the properties (72 dpi without).
///
/// The file is written to a new temporary file in the target's folder and renamed over the target
/// only when complete: a failed or cancelled write leaves no file and returns false, with `error`
/// saying what failed as far as this write knows it (never libvips' error text, which all threads
/// share): "the disk holding the output folder is full" whenever the system said so of a step of
/// this file, whichever encoder wrote it. `writtenPath` receives where the file was placed (another name than
/// `path` only through `nextFreePath`).
namespace ImageDestination {

bool write(const vips::VImage &image, BitmapFileType type, const std::optional<ImageProperties> &properties,
    const QString &path, const DestinationOptions &options = {}, QString *error = nullptr,
    QString *writtenPath = nullptr);

} // namespace ImageDestination

} // namespace platform
