/*
 * Scans a JPEG file marker by marker from its start-of-image, keeping the payloads of the
 * requested codes and seeking past the others. It stops at the first scan, at the end of image, or
 * at the first bytes that break the marker structure.
 */
#include "platform/JpegMarkerReader.h"

#include "platform/Files.h"

#include <QFile>

#include <memory>
#include <optional>

namespace platform::jpeg {

namespace {

constexpr int startOfImage = 0xD8;
constexpr int endOfImage = 0xD9;
constexpr int startOfScan = 0xDA;

std::optional<int> readByte(QFile &file)
{
    char byte = 0;
    if (!file.getChar(&byte))
        return std::nullopt;
    return int(uchar(byte));
}

// The code of the next marker, past any fill bytes; none when the bytes are not a marker.
std::optional<int> readMarkerCode(QFile &file)
{
    // A marker is 0xFF followed by its code, and any further 0xFF bytes are fill, so 0xFF 0xFF
    // 0xE1 reads as code 0xE1.
    if (readByte(file) != 0xFF)
        return std::nullopt;
    std::optional<int> code = readByte(file);
    while (code == 0xFF)
        code = readByte(file);
    return code;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool hasNoLength(int code)
{
    return code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

} // namespace

QList<Marker> markersBeforeFirstScan(const QString &path, const QList<int> &codes)
{
    QList<Marker> markers;
    const std::unique_ptr<QFile> file = Files::openRegularFile(path);
    if (!file || readMarkerCode(*file) != startOfImage)
        return markers;
    while (true) {
        const std::optional<int> code = readMarkerCode(*file);
        // After start-of-scan comes entropy-coded data, not a marker sequence, so the walk ends
        // there.
        if (!code || *code == startOfScan || *code == endOfImage)
            break;
        if (hasNoLength(*code))
            continue;
        const std::optional<int> high = readByte(*file);
        const std::optional<int> low = readByte(*file);
        // The length counts its own two bytes: 0x00 0x10 leaves 14 bytes of payload, and a value
        // below 2 cannot belong to a marker.
        if (!high || !low || *high * 256 + *low < 2)
            break;
        const qint64 length = *high * 256 + *low - 2;
        if (!codes.contains(*code)) {
            if (!file->seek(file->pos() + length))
                break;
            continue;
        }
        const QByteArray payload = file->read(length);
        if (payload.size() != length)
            break;
        markers.append({*code, payload});
    }
    return markers;
}

} // namespace platform::jpeg
