/*
 * Builds JPEG XMP in the split form, with a main packet naming an extension by GUID and the
 * extension spread over APP1 chunks, and reads such files back. packet and
 * descriptionAndRightsElements make the XMP text, and guidOf names the extension. mainMarker and
 * extensionMarkers wrap them into marker payloads for fixtures::makeJpeg. writeWithLargeXmp
 * instead stores the whole packet through Exiv2. The readers walk jpegSegments and match the same
 * headers and offsets the writers use.
 */
#include "support/ExtendedXmpFixtures.h"

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"
#include "platform/VipsRuntime.h"

#include "support/JpegSegments.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>

namespace testsupport::largeXmp {

namespace {

// The explicit lengths keep each header's terminating zero byte, which a plain C-string
// constructor would drop.
const QByteArray mainHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray extensionHeader("http://ns.adobe.com/xmp/extension/\0", 35);
// 35 header bytes, 32 hex GUID bytes, a 4-byte full length and a 4-byte offset make 75. So the
// full length sits at 67, the offset at 71, and the data starts at 75.
constexpr qsizetype chunkPrefixLength = 35 + 32 + 4 + 4;

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    // For example, 65400 becomes the bytes 00 00 FF 78.
    qToBigEndian(value, bytes.data());
    return bytes;
}

quint32 bigEndianAt(const QByteArray &bytes, qsizetype at)
{
    // There is no bounds check: callers first make sure the payload holds at least
    // chunkPrefixLength bytes.
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // This succeeds only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

QByteArray description()
{
    QByteArray text;
    // Lines are added until the text reaches 100 KiB, so it ends slightly over. The zero-padded
    // numbers, such as 00001, make every line differ.
    for (int line = 1; text.size() < 100 * 1024; ++line)
        text += QByteArray::number(line).rightJustified(5, '0') + " depth notes of the lake survey; ";
    return text;
}

QByteArray packet(const QByteArray &attributes, const QByteArray &elements)
{
    // The attributes go into the rdf:Description opening tag after the namespace declarations.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
           " xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\""
           " xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\""
           " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
        + attributes + ">" + elements + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

QByteArray descriptionAndRightsElements(const QByteArray &text)
{
    return "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + text
        + "</rdf:li></rdf:Alt></dc:description>"
          "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">"
        + QByteArray(rights) + "</rdf:li></rdf:Alt></dc:rights>";
}

QByteArray guidOf(const QByteArray &extended)
{
    // MD5 gives 16 bytes, that is 32 hex characters, exactly the GUID field's width.
    return QCryptographicHash::hash(extended, QCryptographicHash::Md5).toHex().toUpper();
}

fixtures::JpegMarker mainMarker(const QByteArray &mainPacket)
{
    return {0xE1, mainHeader + mainPacket};
}

QList<fixtures::JpegMarker> extensionMarkers(const QByteArray &extended, const QByteArray &guid,
    qsizetype chunkSize, std::optional<quint32> fullLength)
{
    QList<fixtures::JpegMarker> markers;
    // Chunk k starts at offset k times chunkSize, and only the last is shorter. For example,
    // 100000 bytes at 65400 gives offsets 0 and 65400, with 34600 bytes in the second chunk. An
    // empty extension yields no markers.
    for (qsizetype offset = 0; offset < extended.size(); offset += chunkSize) {
        markers.append({0xE1,
            extensionHeader + guid + bigEndian(fullLength.value_or(quint32(extended.size())))
                + bigEndian(quint32(offset)) + extended.mid(offset, chunkSize)});
    }
    return markers;
}

QList<fixtures::JpegMarker> editorMarkers()
{
    // The GUID is the hash of the extension exactly as written, and the main packet names it
    // beside photoshop:City.
    const QByteArray extended = packet("", descriptionAndRightsElements());
    const QByteArray guid = guidOf(extended);
    const QByteArray main =
        packet("photoshop:City=\"" + QByteArray(city) + "\" xmpNote:HasExtendedXMP=\"" + guid + "\"");
    return QList<fixtures::JpegMarker> {mainMarker(main)} + extensionMarkers(extended, guid);
}

QString writeJpegWithExtendedXmp(const QString &path, const QList<QByteArray> &comments)
{
    QList<fixtures::JpegMarker> markers = editorMarkers();
    // The comments follow the XMP markers, in the order given.
    for (const QByteArray &comment : comments)
        markers.append({0xFE, comment});
    // This returns an empty path when the file cannot be written.
    return writeFile(path, fixtures::makeJpeg({.width = 48, .height = 32, .markers = markers})) ? path
                                                                                                : QString();
}

QString writeWithLargeXmp(const QString &path)
{
    // libvips must be running to write the image; the Exiv2 start result is not checked.
    if (!platform::vipsRuntime::ensureStarted())
        return QString();
    platform::exiv2Runtime::ensureStarted();
    try {
        // libvips chooses the format from the path's extension. Exiv2 then reopens the file and
        // replaces its XMP with one packet written as given. Any std::exception yields an empty
        // path.
        fixtures::photoLike(48, 32, 3).write_to_file(QFile::encodeName(path).constData());
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        image->setXmpPacket(
            packet("photoshop:City=\"" + QByteArray(city) + "\"", descriptionAndRightsElements())
                .toStdString());
        image->writeXmpFromPacket(true);
        image->writeMetadata();
        return path;
    } catch (const std::exception &) {
        return QString();
    }
}

QByteArray namedGuid(const QByteArray &jpeg)
{
    // This matches both the attribute form (="...") and the element form (>...) of HasExtendedXMP.
    // Only the first APP1 with the main header is searched.
    static const QRegularExpression named(QStringLiteral("HasExtendedXMP(?:=\"|>)([0-9A-Fa-f]{32})"));
    for (const JpegSegment &segment : jpegSegments(jpeg)) {
        if (segment.code == 0xE1 && segment.payload.startsWith(mainHeader)) {
            const QRegularExpressionMatch match = named.match(QString::fromUtf8(segment.payload));
            return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
        }
    }
    return QByteArray();
}

std::optional<QByteArray> assembledExtension(const QByteArray &jpeg, const QByteArray &guid)
{
    std::optional<quint32> fullLength;
    QMap<quint32, QByteArray> pieces;
    for (const JpegSegment &segment : jpegSegments(jpeg)) {
        const QByteArray &p = segment.payload;
        // Chunks of other GUIDs, and payloads too short for the prefix, are skipped.
        if (segment.code != 0xE1 || !p.startsWith(extensionHeader) || p.size() < chunkPrefixLength
            || p.mid(35, 32) != guid)
            continue;
        // Every chunk of the GUID must declare the same full length.
        if (fullLength && *fullLength != bigEndianAt(p, 67))
            return std::nullopt;
        fullLength = bigEndianAt(p, 67);
        // The map orders the pieces by offset; a repeated offset keeps the later chunk.
        pieces.insert(bigEndianAt(p, 71), p.mid(chunkPrefixLength));
    }
    QByteArray whole;
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        // Each offset must equal the bytes gathered so far, so a gap or overlap fails. For
        // example, offsets 0 and 65400 pass only if the first piece is exactly 65400 bytes.
        if (it.key() != quint32(whole.size()))
            return std::nullopt;
        whole += it.value();
    }
    // With no chunks there is no full length, so the result is none. Otherwise the joined size
    // must equal the declared total.
    if (!fullLength || quint32(whole.size()) != *fullLength)
        return std::nullopt;
    return whole;
}

QList<qsizetype> extensionChunkLengths(const QByteArray &jpeg)
{
    QList<qsizetype> lengths;
    for (const JpegSegment &segment : jpegSegments(jpeg)) {
        // This counts chunks of every GUID, with the 75-byte prefix subtracted.
        if (segment.code == 0xE1 && segment.payload.startsWith(extensionHeader))
            lengths.append(segment.payload.size() - chunkPrefixLength);
    }
    return lengths;
}

QList<QByteArray> comments(const QByteArray &jpeg)
{
    QList<QByteArray> found;
    for (const JpegSegment &segment : jpegSegments(jpeg)) {
        if (segment.code == 0xFE)
            found.append(segment.payload);
    }
    return found;
}

} // namespace testsupport::largeXmp
