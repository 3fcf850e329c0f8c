#pragma once

#include <vips/vips8>

#include <QString>

namespace fixtures {

/// Writes `image` (8-bit sRGB, 3 bands) as a HEIC file that embeds, as cameras write them, a
/// preview of it at most `previewSide` pixels on its longer side. False when no HEVC encoder is
/// available or the file cannot be written.
bool writeHeicWithPreview(const vips::VImage &image, const QString &path, int previewSide, int quality = 80);

} // namespace fixtures
