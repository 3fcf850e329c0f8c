#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

/// One marker segment of a JPEG file before its first scan.
struct JpegSegment
{
    int code = 0; // the byte after 0xFF: 0xC0 SOF0, 0xE1 APP1, 0xFE COM, ...
    QByteArray payload;
};

/// The marker segments of a JPEG file up to and including the first SOS; empty when the bytes do
/// not start like a JPEG.
QList<JpegSegment> jpegSegments(const QByteArray &file);

/// The codes of the segments, in file order.
QList<int> jpegSegmentCodes(const QByteArray &file);

/// The number of symbols of each Huffman table, keyed by class * 16 + id (0x00 DC luminance,
/// 0x10 AC luminance, ...), over every DHT segment of the file.
QList<QPair<int, int>> jpegHuffmanSymbolCounts(const QByteArray &file);

} // namespace testsupport
