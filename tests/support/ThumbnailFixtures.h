#pragma once

#include <QColor>
#include <QString>

namespace testsupport {

/// Writes a JPEG of the given size with libvips: a left-to-right blend from `left` to `right`,
/// with the EXIF orientation `orientation` (1 to 8) stored when it is not 0. Returns false when
/// the file cannot be written.
bool writeTestJpeg(const QString &path, int width, int height, const QColor &left, const QColor &right,
    int orientation = 0, int quality = 85);

/// Writes a PNG with an alpha channel: opaque `colour` on the left half, transparent on the right.
bool writeTestPngWithAlpha(const QString &path, int width, int height, const QColor &colour);

} // namespace testsupport
