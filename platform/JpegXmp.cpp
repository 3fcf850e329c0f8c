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
constexpr qsizetype guidLength = 32;
constexpr qsizetype guidAt = 35;
constexpr qsizetype fullLengthAt = guidAt + guidLength;
constexpr qsizetype offsetAt = fullLengthAt + 4;
constexpr qsizetype chunkDataAt = offsetAt + 4;
constexpr qsizetype maximumChunkData = 65400;
constexpr qsizetype maximumMainPacket = jpeg::maximumMarkerPayload - 29;
const char extensionNoteKey[] = "Xmp.xmpNote.HasExtendedXMP";

quint32 bigEndianAt(const QByteArray &bytes, qsizetype at)
{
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
    for (const Exiv2::Xmpdatum &datum : main)
        present.insert(QByteArray::fromStdString(xmpPropertyOf(datum.key())));
    for (const Exiv2::Xmpdatum &datum : extension) {
        if (!present.contains(QByteArray::fromStdString(xmpPropertyOf(datum.key())))
            && datum.key() != extensionNoteKey)
            main.add(datum);
    }
}

// The properties of `data`, largest first.
QList<std::string> propertiesLargestFirst(const Exiv2::XmpData &data)
{
    QMap<std::string, qint64> sizes;
    QList<std::string> order;
    for (const Exiv2::Xmpdatum &datum : data) {
        const std::string property = xmpPropertyOf(datum.key());
        if (!sizes.contains(property))
            order.append(property);
        sizes[property] += qint64(datum.key().size()) + datum.size();
    }
    std::stable_sort(order.begin(), order.end(),
        [&sizes](const std::string &a, const std::string &b) { return sizes.value(a) > sizes.value(b); });
    return order;
}

void moveProperty(const std::string &property, Exiv2::XmpData &from, Exiv2::XmpData &to)
{
    for (auto it = from.begin(); it != from.end();) {
        if (xmpPropertyOf(it->key()) == property) {
            to.add(*it);
            it = from.erase(it);
        } else {
            ++it;
        }
    }
}

QList<QByteArray> extensionChunks(const QByteArray &extension, const QByteArray &guid)
{
    QList<QByteArray> chunks;
    const QByteArray fullLength = bigEndian(quint32(extension.size()));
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
    const auto staleNote = main.findKey(Exiv2::XmpKey(extensionNoteKey));
    if (staleNote != main.end())
        main.erase(staleNote);
    std::optional<std::string> mainPacket = encoded(main, Exiv2::XmpParser::useCompactFormat);
    if (mainPacket && qsizetype(mainPacket->size()) <= maximumMainPacket)
        return {standardHeader + QByteArray::fromStdString(*mainPacket)}; // it was padded or spread out
    const QList<std::string> largestFirst = propertiesLargestFirst(main);
    // A GUID of the same length stands in while the parts are weighed.
    main[extensionNoteKey] = std::string(guidLength, '0');
    Exiv2::XmpData extension;
    mainPacket = encoded(main, Exiv2::XmpParser::useCompactFormat);
    for (const std::string &property : largestFirst) {
        if (!mainPacket || qsizetype(mainPacket->size()) <= maximumMainPacket)
            break;
        moveProperty(property, main, extension);
        mainPacket = encoded(main, Exiv2::XmpParser::useCompactFormat);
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
    if (!mainPacket || qsizetype(mainPacket->size()) > maximumMainPacket)
        return {};
    QList<QByteArray> payloads {standardHeader + QByteArray::fromStdString(*mainPacket)};
    payloads += extensionChunks(extensionBytes, guid);
    return payloads;
}

} // namespace

QByteArray wholePacket(const QByteArray &mainPacket, const QList<QByteArray> &app1Payloads)
{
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
        main.erase(note);
        Exiv2::XmpData extension;
        const std::optional<QByteArray> assembled = assembledExtension(app1Payloads, guid);
        if (!assembled)
            qCWarning(lcPlatform).noquote()
                << "The extended XMP" << guid << "is missing or incomplete; it is left out";
        else if (Exiv2::XmpParser::decode(extension, assembled->toStdString()) != 0)
            qCWarning(lcPlatform).noquote() << "The extended XMP" << guid << "cannot be read; it is left out";
        addMissingProperties(main, extension);
        if (const std::optional<std::string> packet = encoded(main, Exiv2::XmpParser::useCompactFormat))
            return QByteArray::fromStdString(*packet);
        qCWarning(lcPlatform).noquote() << "The XMP packet cannot be written anew; it is left out";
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
