#pragma once

#include "support/EncodedFixtures.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

/// XMP larger than one JPEG marker holds, as photo editors and phone cameras write it: a main
/// packet that names an extension by its GUID, and the extension in numbered APP1 chunks. Built
/// here byte by byte, independently of the application's own writer, and read back the same way.
namespace testsupport::largeXmp {

/// A description of 100 KB, its lines numbered so that no chunk repeats another.
QByteArray description();
inline const char *rights = "(c) Ann Example, extended";
inline const char *city = "Berlin";

/// An XMP document (x:xmpmeta, no packet wrapper) of one rdf:Description with the attributes and
/// elements given; the namespaces dc, photoshop, xmpNote and exif are declared.
QByteArray packet(const QByteArray &attributes, const QByteArray &elements = QByteArray());
/// The dc:description element of `text` and the dc:rights element of `rights`.
QByteArray descriptionAndRightsElements(const QByteArray &text = description());

/// The uppercase hex MD5 of `extended`, the GUID that names it.
QByteArray guidOf(const QByteArray &extended);
/// The APP1 marker of a main packet.
fixtures::JpegMarker mainMarker(const QByteArray &mainPacket);
/// APP1 markers carrying `extended` under `guid` in chunks of at most `chunkSize` bytes, each
/// declaring `fullLength` (the real length when none).
QList<fixtures::JpegMarker> extensionMarkers(const QByteArray &extended, const QByteArray &guid,
    qsizetype chunkSize = 65400, std::optional<quint32> fullLength = std::nullopt);
/// The markers of a photo editor's JPEG: a main packet with photoshop:City naming the extension,
/// and the extension with the long description and dc:rights.
QList<fixtures::JpegMarker> editorMarkers();

/// Writes a JPEG with `editorMarkers` and then the comments given as COM markers.
QString writeJpegWithExtendedXmp(const QString &path, const QList<QByteArray> &comments = {});
/// Writes a PNG or TIFF (by the extension) whose one XMP packet holds the long description,
/// dc:rights and photoshop:City.
QString writeWithLargeXmp(const QString &path);

/// The GUID a JPEG's main XMP packet names in xmpNote:HasExtendedXMP; empty when none.
QByteArray namedGuid(const QByteArray &jpeg);
/// The extension of a JPEG assembled from its chunks of `guid`: none when a chunk is missing or
/// the chunks disagree on the length.
std::optional<QByteArray> assembledExtension(const QByteArray &jpeg, const QByteArray &guid);
/// The data lengths of every extension chunk of a JPEG, in file order.
QList<qsizetype> extensionChunkLengths(const QByteArray &jpeg);
/// The payloads of a JPEG's COM markers, in file order.
QList<QByteArray> comments(const QByteArray &jpeg);

} // namespace testsupport::largeXmp
