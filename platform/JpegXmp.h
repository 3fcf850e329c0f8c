#pragma once

#include <QByteArray>
#include <QList>

/// XMP in JPEG files, where one APP1 marker holds at most 64 KB: a packet too large for it is
/// stored as a main packet that fits, naming in xmpNote:HasExtendedXMP a GUID (the uppercase hex
/// MD5 of the rest), and the rest (the extension, a serialized XMP document of its own) in chunks,
/// each an APP1 marker with the extension header, the GUID, the extension's full length and the
/// chunk's offset. Plain functions on bytes, safe on any thread; nothing is thrown.
namespace platform::jpegXmp {

/// The whole XMP of a file from its main packet and, for a JPEG, the payloads of its APP1 markers
/// (any kind; the extension named by the main packet is picked out of them). The extension is
/// merged into the main packet, and the result never names an extension: a missing, incomplete or
/// unreadable one is left out with a log line. A packet that names no extension comes back as it
/// is; one that cannot be read, too.
QByteArray wholePacket(const QByteArray &mainPacket, const QList<QByteArray> &app1Payloads);

/// The payloads of the APP1 markers (headers included) that carry `packet` in a JPEG: the packet
/// as it is when it fits one marker, else a main packet and extension chunks of at most 65400
/// bytes, the largest properties moved to the extension. None for an empty packet, and none (with
/// a log line) for one too large for a marker that cannot be read.
QList<QByteArray> app1Payloads(const QByteArray &packet);

} // namespace platform::jpegXmp
