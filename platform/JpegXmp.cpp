/*
 * Reads and writes XMP that spans several APP1 markers. wholePacket decodes the main packet with
 * Exiv2, assembles the extension named by its note from the payloads in offset order, and
 * re-encodes the packet with the extension's missing properties added. app1Payloads passes a
 * fitting packet through; split moves the largest properties into an extension in rounds until the
 * compact main packet fits, then cuts the extension into chunks. Both keep the value of
 * lockXmpToolkit for every Exiv2 call and turn Exiv2 exceptions into log lines.
 */
#include "platform/JpegXmp.h"

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"
#include "platform/JpegCodec.h"
#include "platform/PlatformLog.h"
#include "platform/XmpProperty.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSet>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <string>

namespace platform::jpegXmp {

namespace {

const QByteArray standardHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray extensionHeader("http://ns.adobe.com/xmp/extension/\0", 35);
// A GUID has 32 hex characters and follows the 35-byte extension header, so the big-endian full
// length sits at 67, the offset at 71 and the chunk data starts at 75.
constexpr qsizetype guidLength = 32;
constexpr qsizetype guidAt = 35;
constexpr qsizetype fullLengthAt = guidAt + guidLength;
constexpr qsizetype offsetAt = fullLengthAt + 4;
constexpr qsizetype chunkDataAt = offsetAt + 4;
// The 75 header bytes plus 65400 bytes of data stay under the 65533-byte marker payload.
constexpr qsizetype maximumChunkData = 65400;
// The standard header takes 29 bytes, which leaves 65504 for the main packet.
constexpr qsizetype maximumMainPacket = jpeg::maximumMarkerPayload - 29;
const char extensionNoteKey[] = "Xmp.xmpNote.HasExtendedXMP";

quint32 bigEndianAt(const QByteArray &bytes, qsizetype at)
{
    // Reads four bytes at `at`; assembledExtension checks the size against chunkDataAt first, so
    // the length and the offset are always inside the payload.
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The extension named `guid`, assembled from its chunks among the payloads; none when a chunk is
// missing or the chunks disagree with the declared length.
std::optional<QByteArray> assembledExtension(const QList<QByteArray> &payloads, const QByteArray &guid)
{
    std::optional<quint32> fullLength;
    // A QMap keeps the chunks sorted by offset, so markers in any order assemble the same way;
    // when an offset repeats, the last chunk wins.
    QMap<quint32, QByteArray> chunks; // by offset
    for (const QByteArray &payload : payloads) {
        if (!payload.startsWith(extensionHeader) || payload.size() < chunkDataAt
            || payload.mid(guidAt, guidLength) != guid)
            continue;
        if (fullLength && *fullLength != bigEndianAt(payload, fullLengthAt))
            return std::nullopt;
        fullLength = bigEndianAt(payload, fullLengthAt);
        chunks.insert(bigEndianAt(payload, offsetAt), payload.mid(chunkDataAt));
    }
    if (!fullLength)
        return std::nullopt;
    QByteArray whole;
    for (auto it = chunks.cbegin(); it != chunks.cend(); ++it) {
        // Each chunk must start where the data so far ends and must not overrun the declared
        // length. With a length of 100000, chunks at 0 (65400 bytes) and 65400 (34600 bytes) pass,
        // while a gap or an overlap fails here and a missing last chunk fails below.
        if (it.key() != quint64(whole.size()) || quint64(whole.size()) + quint64(it->size()) > *fullLength)
            return std::nullopt;
        whole += *it;
    }
    if (quint64(whole.size()) != *fullLength)
        return std::nullopt;
    return whole;
}

std::optional<std::string> encoded(const Exiv2::XmpData &data, uint16_t format)
{
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, data, format) != 0)
        return std::nullopt;
    return packet;
}

// Adds to `main` the properties of `extension` it does not hold.
void addMissingProperties(Exiv2::XmpData &main, const Exiv2::XmpData &extension)
{
    QSet<QByteArray> present;
    // Matching is by property, not by key, so a property the main packet already holds keeps only
    // its own fields and items; the extension's note is never copied.
    for (const Exiv2::Xmpdatum &datum : main)
        present.insert(QByteArray::fromStdString(xmpPropertyOf(datum.key())));
    for (const Exiv2::Xmpdatum &datum : extension) {
        if (!present.contains(QByteArray::fromStdString(xmpPropertyOf(datum.key())))
            && datum.key() != extensionNoteKey)
            main.add(datum);
    }
}

struct PropertySize
{
    std::string property;
    /// Its keys' and values' bytes: fewer than it takes in a packet, where markup surrounds them.
    qint64 bytes = 0;
};

// The properties of `data`, largest first.
QList<PropertySize> propertiesLargestFirst(const Exiv2::XmpData &data)
{
    QMap<std::string, qint64> sizes;
    QList<std::string> order;
    for (const Exiv2::Xmpdatum &datum : data) {
        const std::string property = xmpPropertyOf(datum.key());
        if (!sizes.contains(property))
            order.append(property);
        // A property's size sums the key and value bytes of all its datums, so a whole structure
        // or array is weighed, and later moved, as one.
        sizes[property] += qint64(datum.key().size()) + datum.size();
    }
    QList<PropertySize> largestFirst;
    for (const std::string &property : std::as_const(order))
        largestFirst.append({property, sizes.value(property)});
    // The stable sort keeps properties of equal size in the order they first appear.
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
        [](const PropertySize &a, const PropertySize &b) { return a.bytes > b.bytes; });
    return largestFirst;
}

// Moves the properties named in `moving`, with their fields and items, from `from` to `to`, in
// one pass.
void moveProperties(const QSet<QByteArray> &moving, Exiv2::XmpData &from, Exiv2::XmpData &to)
{
    Exiv2::XmpData kept;
    for (const Exiv2::Xmpdatum &datum : from) {
        if (moving.contains(QByteArray::fromStdString(xmpPropertyOf(datum.key()))))
            to.add(datum);
        else
            kept.add(datum);
    }
    from = kept;
}

QList<QByteArray> extensionChunks(const QByteArray &extension, const QByteArray &guid)
{
    QList<QByteArray> chunks;
    const QByteArray fullLength = bigEndian(quint32(extension.size()));
    // An extension of 150000 bytes gives chunks at offsets 0, 65400 and 130800, the last one
    // holding 19200 bytes; each chunk repeats the GUID and the full length.
    for (qsizetype offset = 0; offset < extension.size(); offset += maximumChunkData) {
        chunks.append(extensionHeader + guid + fullLength + bigEndian(quint32(offset))
            + extension.mid(offset, maximumChunkData));
    }
    return chunks;
}

// Splits a packet that does not fit one marker into a main packet and its extension.
QList<QByteArray> split(const QByteArray &packet)
{
    Exiv2::XmpData main;
    if (Exiv2::XmpParser::decode(main, packet.toStdString()) != 0)
        return {};
    // A note already in the packet names an extension that this split replaces, so it is removed
    // before anything is measured.
    const auto staleNote = main.findKey(Exiv2::XmpKey(extensionNoteKey));
    if (staleNote != main.end())
        main.erase(staleNote);
    std::optional<std::string> mainPacket = encoded(main, Exiv2::XmpParser::useCompactFormat);
    if (mainPacket && qsizetype(mainPacket->size()) <= maximumMainPacket)
        return {standardHeader + QByteArray::fromStdString(*mainPacket)}; // it was padded or spread out
    const QList<PropertySize> largestFirst = propertiesLargestFirst(main);
    // A GUID of the same length stands in while the parts are weighed.
    main[extensionNoteKey] = std::string(guidLength, '0');
    Exiv2::XmpData extension;
    mainPacket = encoded(main, Exiv2::XmpParser::useCompactFormat);
    // The properties are moved out in rounds, each of them enough to make up what the packet is too
    // large by, so that a packet of many small properties costs a few writes, not one a property.
    qint64 excess = mainPacket ? qint64(mainPacket->size()) - maximumMainPacket : 0;
    for (qsizetype next = 0; mainPacket && excess > 0 && next < largestFirst.size();) {
        QSet<QByteArray> moving;
        // With an excess of 5000 bytes and properties of 3000, 1500 and 800 bytes, one round moves
        // all three and leaves a counted excess of -300. Markup is not counted, so the packet
        // shrinks further, and another round runs only if re-encoding still exceeds 65504 bytes.
        for (; next < largestFirst.size() && excess > 0; ++next) {
            moving.insert(QByteArray::fromStdString(largestFirst[next].property));
            excess -= largestFirst[next].bytes;
        }
        moveProperties(moving, main, extension);
        mainPacket = encoded(main, Exiv2::XmpParser::useCompactFormat);
        excess = mainPacket ? qint64(mainPacket->size()) - maximumMainPacket : 0;
    }
    const std::optional<std::string> extensionPacket =
        encoded(extension, Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitPacketWrapper);
    if (!mainPacket || !extensionPacket)
        return {};
    const QByteArray extensionBytes = QByteArray::fromStdString(*extensionPacket);
    const QByteArray guid =
        QCryptographicHash::hash(extensionBytes, QCryptographicHash::Md5).toHex().toUpper();
    main[extensionNoteKey] = guid.toStdString();
    mainPacket = encoded(main, Exiv2::XmpParser::useCompactFormat);
    // The real GUID replaces the placeholder and the packet is measured again. When the properties
    // ran out or the packet still does not fit, the whole split fails.
    if (!mainPacket || qsizetype(mainPacket->size()) > maximumMainPacket)
        return {};
    QList<QByteArray> payloads {standardHeader + QByteArray::fromStdString(*mainPacket)};
    payloads += extensionChunks(extensionBytes, guid);
    return payloads;
}

} // namespace

QByteArray wholePacket(const QByteArray &mainPacket, const QList<QByteArray> &app1Payloads)
{
    // A packet without this text cannot name an extension, so the common case never starts the
    // Exiv2 parser.
    if (!mainPacket.contains("HasExtendedXMP"))
        return mainPacket;
    exiv2Runtime::ensureStarted();
    const auto xmpToolkit = exiv2Runtime::lockXmpToolkit();
    try {
        Exiv2::XmpData main;
        if (Exiv2::XmpParser::decode(main, mainPacket.toStdString()) != 0)
            return mainPacket;
        const auto note = main.findKey(Exiv2::XmpKey(extensionNoteKey));
        if (note == main.end())
            return mainPacket;
        const QByteArray guid = QByteArray::fromStdString(note->toString());
        // With the note erased here, any packet encoded below never names an extension.
        main.erase(note);
        Exiv2::XmpData extension;
        const std::optional<QByteArray> assembled = assembledExtension(app1Payloads, guid);
        if (!assembled)
            qCWarning(lcPlatform).noquote()
                << "The extended XMP" << guid << "is missing or incomplete; it is left out";
        else if (Exiv2::XmpParser::decode(extension, assembled->toStdString()) != 0)
            qCWarning(lcPlatform).noquote() << "The extended XMP" << guid << "cannot be read; it is left out";
        // When assembly or decoding failed, `extension` is empty and nothing is added, but the
        // main packet is still re-encoded without the note.
        addMissingProperties(main, extension);
        if (const std::optional<std::string> packet = encoded(main, Exiv2::XmpParser::useCompactFormat))
            return QByteArray::fromStdString(*packet);
        qCWarning(lcPlatform).noquote() << "The XMP packet cannot be written anew; it is left out";
        // The result is empty rather than the original, because the original still names the
        // extension.
        return QByteArray();
    } catch (const Exiv2::AnyError &error) {
        qCWarning(lcPlatform).noquote() << "Cannot read the extended XMP; it is left out:" << error.what();
        return mainPacket;
    }
}

QList<QByteArray> app1Payloads(const QByteArray &packet)
{
    if (packet.isEmpty())
        return {};
    if (packet.size() <= maximumMainPacket)
        return {standardHeader + packet};
    exiv2Runtime::ensureStarted();
    const auto xmpToolkit = exiv2Runtime::lockXmpToolkit();
    QList<QByteArray> payloads;
    try {
        // An exception leaves `payloads` empty and is reported by the same log line as a split
        // that returns nothing.
        payloads = split(packet);
    } catch (const Exiv2::AnyError &error) {
        qCWarning(lcPlatform).noquote() << "Cannot split the XMP packet:" << error.what();
    }
    if (payloads.isEmpty())
        qCWarning(lcPlatform).noquote()
            << "XMP of" << packet.size() << "bytes cannot be split into JPEG markers; left out";
    return payloads;
}

} // namespace platform::jpegXmp
