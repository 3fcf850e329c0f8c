/*
 * Walks the marker segments of a JPEG byte array from just after the start marker up to the first
 * start-of-scan. The two other functions are built on that list, giving the marker codes in order
 * and the symbol counts of each Huffman table.
 */
#include "support/JpegSegments.h"

namespace testsupport {

QList<JpegSegment> jpegSegments(const QByteArray &file)
{
    QList<JpegSegment> segments;
    const auto byte = [&file](qsizetype i) { return int(uchar(file.at(i))); };
    if (file.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return segments;
    qsizetype i = 2;
    // Each step needs four bytes: 0xFF, the code, and the two-byte length.
    while (i + 4 <= file.size()) {
        if (byte(i) != 0xFF)
            break;
        const int code = byte(i + 1);
        // A second 0xFF is fill before a marker, so it is skipped one byte at a time.
        if (code == 0xFF) {
            ++i;
            continue;
        }
        // The big-endian length counts itself but not the marker. For FF E1 00 10, length is 16,
        // the payload is the 14 bytes after it, and the next marker is 18 bytes on.
        const qsizetype length = byte(i + 2) * 256 + byte(i + 3);
        if (length < 2 || i + 2 + length > file.size())
            break;
        segments.append({code, file.mid(i + 4, length - 2)});
        // Entropy-coded data follows SOS and is not made of segments, so the walk stops here.
        if (code == 0xDA)
            break;
        i += 2 + length;
    }
    return segments;
}

QList<int> jpegSegmentCodes(const QByteArray &file)
{
    QList<int> codes;
    for (const JpegSegment &segment : jpegSegments(file))
        codes.append(segment.code);
    return codes;
}

QList<QPair<int, int>> jpegHuffmanSymbolCounts(const QByteArray &file)
{
    QList<QPair<int, int>> counts;
    for (const JpegSegment &segment : jpegSegments(file)) {
        if (segment.code != 0xC4)
            continue;
        const QByteArray &p = segment.payload;
        qsizetype i = 0;
        // A table is one class/id byte, 16 counts of codes per length, then that many symbols.
        // Counts summing to 12 put the next table 29 bytes on.
        while (i + 17 <= p.size()) {
            const int tableClassAndId = uchar(p.at(i));
            int symbols = 0;
            for (int n = 1; n <= 16; ++n)
                symbols += uchar(p.at(i + n));
            counts.append({tableClassAndId, symbols});
            i += 17 + symbols;
        }
    }
    return counts;
}

} // namespace testsupport
