/*
 * Checks that image types are told from file contents alone, both for bytes in memory and for
 * files on disk. fileTypeBox and bmpHeader build the leading bytes of ISO media and bitmap files.
 * The cases mix real signatures with near misses, cut-off data and other kinds of file.
 */
#include "platform/FileTypes.h"

#include "support/TestSupport.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The leading "ftyp" box of an ISO media file with these brands.
QByteArray fileTypeBox(const QByteArray &major, const QList<QByteArray> &compatible)
{
    // The box is size, "ftyp", major brand, four zero bytes, then the compatible brands. The size
    // counts its own four bytes, so fileTypeBox("heic", {"mif1", "heic"}) gets 4 + 4 + 4 + 4 + 8 =
    // 24. Further bytes follow after the box.
    QByteArray box = "ftyp" + major + QByteArray(4, '\0');
    for (const QByteArray &brand : compatible)
        box += brand;
    QByteArray size(4, '\0');
    qToBigEndian<quint32>(quint32(box.size() + 4), size.data());
    return size + box + "....meta";
}

QByteArray bmpHeader(quint32 infoSize)
{
    // "BM" plus twelve zero bytes puts the little-endian infoSize at offset 14, followed by 40
    // zero bytes.
    QByteArray header = "BM" + QByteArray(12, '\0');
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(infoSize, size.data());
    return header + size + QByteArray(40, '\0');
}

} // namespace

TEST(FileTypes, TypeComesFromTheContents)
{
    struct Case
    {
        const char *name;
        QByteArray contents;
        const char *expected; // nullptr: no image type
    };
    // Byte strings with embedded zeros pass an explicit length, because the plain const char*
    // constructor stops at the first zero. The "BMW" text shows that the two letters alone don't
    // make a bitmap.
    const Case cases[] = {
        {"jpeg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), FileTypes::jpeg},
        {"png", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), FileTypes::png},
        {"gif 87", "GIF87a....", FileTypes::gif},
        {"gif 89", "GIF89a....", FileTypes::gif},
        {"tiff little-endian", QByteArray("II*\0\x08\0\0\0", 8), FileTypes::tiff},
        {"tiff big-endian", QByteArray("MM\0*\0\0\0\x08", 8), FileTypes::tiff},
        {"big tiff", QByteArray("II+\0\x08\0\0\0", 8), FileTypes::tiff},
        {"bmp", bmpHeader(40), FileTypes::bmp},
        {"bmp with alpha header", bmpHeader(124), FileTypes::bmp},
        {"text starting with BM", "BMW cars are in the garage, and more text follows", nullptr},
        {"heic", fileTypeBox("heic", {"mif1", "heic"}), FileTypes::heic},
        {"heic as compatible brand", fileTypeBox("mif1", {"mif1", "heic"}), FileTypes::heic},
        {"heif", fileTypeBox("mif1", {"mif1", "miaf"}), FileTypes::heif},
        {"avif", fileTypeBox("avif", {"mif1", "avif", "miaf"}), nullptr},
        {"video", fileTypeBox("isom", {"isom", "mp41"}), nullptr},
        {"text", "hello", nullptr},
        {"empty", QByteArray(), nullptr},
        {"jpeg cut to two bytes", "\xFF\xD8", nullptr},
    };
    testsupport::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> expected =
            c.expected ? std::optional<QString>(QLatin1String(c.expected)) : std::nullopt;
        EXPECT_EQ(FileTypes::typeOfData(c.contents), expected);
        // The name never counts: every file here is called ".jpg".
        EXPECT_EQ(
            FileTypes::typeOfFile(dir.write(QLatin1String(c.name) + QStringLiteral(".jpg"), c.contents)),
            expected);
    }
    // A missing file and a folder both give no type.
    EXPECT_EQ(FileTypes::typeOfFile(dir.file(QStringLiteral("missing.png"))), std::nullopt);
    EXPECT_EQ(FileTypes::typeOfFile(dir.path()), std::nullopt);
}
