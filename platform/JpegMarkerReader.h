#pragma once

#include "platform/JpegCodec.h"

#include <QList>
#include <QString>

namespace platform::jpeg {

/// The markers of the JPEG file at `path` whose codes are listed (JPEG_COM, JPEG_APP0 + n), in file
/// order, from the start of the file up to its first scan. Reads only those markers' payloads and
/// skips the others. A file that is not a JPEG gives none; a damaged one, those before the damage.
QList<Marker> markersBeforeFirstScan(const QString &path, const QList<int> &codes);

} // namespace platform::jpeg
