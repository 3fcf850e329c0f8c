/*
 * Checks that NativePaths carries file names as raw bytes. fromNative and toNative round-trip any
 * byte sequence, readable gives replacement characters only for names that are not UTF-8, and file
 * URLs and argv decode to the same paths. The second test drives Files, FileTypes, ImageSource,
 * Thumbnailer, ImageProperties and TemporaryOutputFile at a Latin-1 folder and file name, reaching
 * them only through the names the folder listing returns.
 */
#include "platform/NativePaths.h"

#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/TemporaryOutputFile.h"
#include "platform/Thumbnailer.h"

#include "support/EncodedFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;

namespace {

// True when the string holds a UTF-16 surrogate that is not part of a high-then-low pair. A valid
// pair is stepped over as one character, so a whole emoji passes while half of one does not.
bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

// Names are bytes on Linux; whatever they hold comes back byte for byte, and only valid UTF-8 is
// read as text.
TEST(NativePaths, EveryNameComesBackByteForByte)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool utf8;
    };
    // The 128 bytes 0x80 to 0xFF in order. Every continuation byte comes before every lead byte,
    // so none of it is valid UTF-8.
    QByteArray everyHighByte;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        everyHighByte.append(char(byte));
    const Case cases[] = {
        {"plain", "IMG_0001.jpg", true},
        {"two-byte UTF-8", "caf\xC3\xA9.jpg", true},
        {"four-byte UTF-8", "\xF0\x9F\x93\xB7 day.jpg", true},
        {"the replacement character itself", "\xEF\xBF\xBD.jpg", true},
        {"Latin-1", "caf\xE9.jpg", false},
        {"a sequence cut short at the end", "a\xC3", false},
        {"a sequence cut short by ASCII", "\xE2\x82.jpg", false},
        {"an overlong slash", "\xC0\xAF.jpg", false},
        {"an encoded surrogate", "\xED\xB2\x80.jpg", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80.jpg", false},
        {"a stray continuation before valid UTF-8", "\x80\xC3\xA9", false},
        {"a four-byte character beside a stray byte", "\xF0\x9F\x93\xB7\xDC.jpg", false},
        {"every byte above ASCII", everyHighByte, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = NativePaths::fromNative(c.bytes);
        // The round trip is checked for the invalid sequences as well, which is what lets a path
        // from fromNative name the same bytes again.
        EXPECT_EQ(NativePaths::toNative(path), c.bytes);
        const QString shown = NativePaths::readable(path);
        EXPECT_FALSE(hasLoneSurrogate(shown));
        // A name that holds U+FFFD as valid UTF-8 is shown unchanged, so a replacement character
        // in the readable form does not by itself mark a name as broken.
        if (c.utf8) {
            EXPECT_EQ(path, QString::fromUtf8(c.bytes));
            EXPECT_EQ(shown, path);
        } else {
            EXPECT_TRUE(shown.contains(QChar::ReplacementCharacter));
        }
        // Through a URL (drops, the command line) and an argument list alike.
        const QString absolute = QStringLiteral("/photos/") + path;
        EXPECT_EQ(NativePaths::fromLocalFileUrl(NativePaths::toLocalFileUrl(absolute)), absolute);
        // A URL that percent-encodes the raw bytes must decode to the same path as one built by
        // toLocalFileUrl.
        EXPECT_EQ(NativePaths::fromLocalFileUrl(QUrl(
                      QStringLiteral("file:///photos/") + QString::fromLatin1(c.bytes.toPercentEncoding()))),
            absolute);
        const char *const argv[] = {"korvane", c.bytes.constData()};
        EXPECT_EQ(NativePaths::fromNativeArguments(2, argv), (QStringList {QStringLiteral("korvane"), path}));
    }
    // Only file URLs map to a path; other schemes give an empty string.
    EXPECT_TRUE(NativePaths::fromLocalFileUrl(QUrl(QStringLiteral("https://example.com/a.jpg"))).isEmpty());
}

// A photo in a folder whose name, like its own, is not UTF-8: every way the platform layer reads,
// lists, writes and moves files reaches it by the name the listing gave.
TEST(NativePaths, EveryFileOperationReachesANameThatIsNotUtf8)
{
    testsupport::TempDir dir;
    // The folder name is Latin-1 bytes, not UTF-8, so every path below passes through a directory
    // component that is not text.
    const QByteArray folderBytes = QFile::encodeName(dir.path()) + "/\xE9t\xE9";
    const QString jpeg = fixtures::write(fixtures::photoLike(60, 40, 3), dir.file(QStringLiteral("a.jpg")));
    // Orientation 6 is written so that the later check on the photo's properties proves its EXIF
    // was read through the odd name.
    fixtures::writeExif(jpeg, {}, 6);
    QImage bitmapImage(30, 20, QImage::Format_RGB888);
    bitmapImage.fill(Qt::darkGreen);
    bitmapImage.save(dir.file(QStringLiteral("b.bmp")), "BMP");
    ASSERT_TRUE(testsupport::moveToNativePath(jpeg, folderBytes + "/caf\xE9.jpg"));
    ASSERT_TRUE(testsupport::moveToNativePath(dir.file(QStringLiteral("b.bmp")), folderBytes + "/\xFF.bmp"));

    const QString folder = NativePaths::fromNative(folderBytes);
    const QStringList names = Files::folderEntries(folder);
    ASSERT_EQ(names.size(), 2);
    // The test takes the first entry as the photo and the second as the bitmap; the check that
    // follows confirms that order.
    const QString photo = Files::appendingPathComponent(folder, names.at(0));
    const QString bitmap = Files::appendingPathComponent(folder, names.at(1));
    EXPECT_EQ(NativePaths::toNative(photo), folderBytes + "/caf\xE9.jpg");

    for (const QString &path : {photo, bitmap}) {
        SCOPED_TRACE(NativePaths::readable(path).toStdString());
        EXPECT_TRUE(Files::isRegularFile(path));
        EXPECT_TRUE(FileTypes::typeOfFile(path).has_value());
        const std::optional<ImageSource> source = ImageSource::open(path);
        ASSERT_TRUE(source);
        EXPECT_TRUE(source->image().has_value());
        EXPECT_TRUE(Thumbnailer::readHeader(path).has_value());
        EXPECT_FALSE(Thumbnailer::imageWithPreviewOfFileAtPath(path, QSize(20, 20)).isNull());
    }
    EXPECT_EQ(ImageProperties::readFromFile(photo).orientation, 6);

    // Written beside it under a name of the same kind, by a temporary file and a rename.
    const QString target = Files::appendingPathComponent(folder, NativePaths::fromNative("\xE9\xE9.txt"));
    TemporaryOutputFile output(target);
    ASSERT_TRUE(output.isValid());
    ASSERT_EQ(::write(output.descriptor(), "kept", 4), 4);
    ASSERT_TRUE(output.commit());
    // Checked through a raw byte listing, so the committed file must carry exactly the intended
    // bytes.
    EXPECT_TRUE(testsupport::nativeNamesIn(folderBytes).contains("\xE9\xE9.txt"));
    EXPECT_TRUE(Files::removeFile(target));
}
