/*
 * Tells an image type from a file's leading bytes or from its name's extension. typeOfData tries
 * fixed signatures in order (JPEG, PNG, GIF, then TIFF and BigTIFF in both byte orders). It then
 * tries a BMP header with a defined info-header size, and last the brands of an ISO media file's
 * leading "ftyp" box. typeOfFile applies that check to at most 512 bytes of a regular file.
 * typeOfFileName looks only at the extension, in any case.
 */
#include "platform/FileTypes.h"

#include "platform/Files.h"

#include <QFile>

#include <array>
#include <unistd.h>

namespace platform::FileTypes {

namespace {

quint32 bigEndian32(const QByteArray &data, qsizetype at)
{
    return (quint32(uchar(data[at])) << 24) | (quint32(uchar(data[at + 1])) << 16)
        | (quint32(uchar(data[at + 2])) << 8) | quint32(uchar(data[at + 3]));
}

quint32 littleEndian32(const QByteArray &data, qsizetype at)
{
    return quint32(uchar(data[at])) | (quint32(uchar(data[at + 1])) << 8)
        | (quint32(uchar(data[at + 2])) << 16) | (quint32(uchar(data[at + 3])) << 24);
}

// "BM" alone is too weak (a text can start with it): the info header that follows must have one
// of the sizes the format defines.
bool isBmp(const QByteArray &data)
{
    // 18 bytes keep offsets 14 to 17 readable; the info header size follows the 14-byte file
    // header.
    if (data.size() < 18 || !data.startsWith("BM"))
        return false;
    static constexpr std::array<quint32, 8> infoHeaderSizes = {12, 16, 40, 52, 56, 64, 108, 124};
    const quint32 infoSize = littleEndian32(data, 14);
    return std::find(infoHeaderSizes.begin(), infoHeaderSizes.end(), infoSize) != infoHeaderSizes.end();
}

// The brands of an ISO media file's leading "ftyp" box: major brand and compatible brands.
QList<QByteArray> fileTypeBrands(const QByteArray &data)
{
    QList<QByteArray> brands;
    if (data.size() < 16 || data.mid(4, 4) != "ftyp")
        return brands;
    // The box size is clamped to the bytes read. Brands sit at 8 and from 16 on, and the minor
    // version at 12 is skipped. A box of 24 bytes gives brands at 8, 16 and 20; a box under 16
    // gives none.
    const qsizetype boxEnd = std::min<qsizetype>(bigEndian32(data, 0), data.size());
    if (boxEnd < 16)
        return brands;
    brands.append(data.mid(8, 4));
    for (qsizetype at = 16; at + 4 <= boxEnd; at += 4)
        brands.append(data.mid(at, 4));
    return brands;
}

std::optional<QString> heifType(const QByteArray &data)
{
    static const QList<QByteArray> hevcBrands = {
        "heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"};
    static const QList<QByteArray> imageBrands = {"mif1", "msf1"};
    static const QList<QByteArray> otherCodings = {"avif", "avis"};
    const QList<QByteArray> brands = fileTypeBrands(data);
    bool isImage = false;
    bool hasOtherCoding = false;
    for (const QByteArray &brand : brands) {
        // Any HEVC brand decides at once, wherever it stands in the list.
        if (hevcBrands.contains(brand))
            return QString::fromLatin1(heic);
        isImage = isImage || imageBrands.contains(brand);
        hasOtherCoding = hasOtherCoding || otherCodings.contains(brand);
    }
    // "mif1" alone gives HEIF, but "mif1" with "avif" gives no type.
    if (isImage && !hasOtherCoding)
        return QString::fromLatin1(heif);
    return std::nullopt;
}

} // namespace

std::optional<QString> typeOfData(const QByteArray &data)
{
    if (data.startsWith("\xFF\xD8\xFF"))
        return QString::fromLatin1(jpeg);
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return QString::fromLatin1(png);
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QString::fromLatin1(gif);
    if (data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4))
        || data.startsWith(QByteArray("II+\0", 4)) || data.startsWith(QByteArray("MM\0+", 4)))
        return QString::fromLatin1(tiff);
    if (isBmp(data))
        return QString::fromLatin1(bmp);
    return heifType(data);
}

std::optional<QString> typeOfFile(const QString &path)
{
    // Only a regular file has a type: a pipe named like a photo must not hang its reader.
    const int descriptor = Files::openRegularFileForReading(path);
    QFile file;
    // When the open fails the descriptor is closed by hand; on success AutoCloseHandle makes the
    // QFile close it.
    if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0)
            ::close(descriptor);
        return std::nullopt;
    }
    // A shorter file yields fewer bytes; each check tests the size it needs.
    return typeOfData(file.read(512));
}

std::optional<QString> typeOfFileName(const QString &path)
{
    struct Extension
    {
        const char *extension;
        const char *type;
    };
    static constexpr std::array<Extension, 12> extensions = {{
        {"jpg", jpeg},
        {"jpeg", jpeg},
        {"jpe", jpeg},
        {"png", png},
        {"gif", gif},
        {"tif", tiff},
        {"tiff", tiff},
        {"bmp", bmp},
        {"dib", bmp},
        {"heic", heic},
        {"heif", heif},
        {"hif", heif},
    }};
    const QString extension = Files::pathExtension(path).toLower();
    for (const Extension &entry : extensions) {
        if (extension == QLatin1String(entry.extension))
            return QString::fromLatin1(entry.type);
    }
    return std::nullopt;
}

} // namespace platform::FileTypes
