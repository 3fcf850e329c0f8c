/*
 * Checks two things. The first is that fixOrientation turns a stored image upright for every EXIF
 * orientation value: each upright pixel is compared with the stored pixel that storedPosition says
 * it comes from. The second is that photoDate prefers the digitized EXIF date, then the original
 * one, then the file system's date. Each photo fixture is written by writePhotoWithDates, and only
 * afterwards is its modification time forced to a known value, because writing a file changes that
 * time. The fallback expectation is computed with fileDate, so it follows whichever time the file
 * system reports.
 */
#include "engine/ImageOrientation.h"
#include "engine/PhotoDate.h"
#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/time.h>

using platform::Image;

namespace {

// Where pixel (x, y) of the upright image comes from in a stored image of w × h, by the EXIF
// definition of each orientation.
QPoint storedPosition(int orientation, int x, int y, int w, int h)
{
    // Orientations 5 to 8 swap the axes, so the upright x picks a stored row and y a stored
    // column. For example, orientation 6 on a stored 3 × 2 image gives a 2 × 3 upright image whose
    // pixel (0, 0) comes from stored (0, 1). The default covers 1 and every out-of-range value,
    // which are expected to leave the image as stored.
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {y, h - 1 - x};
    case 7:
        return {w - 1 - y, h - 1 - x};
    case 8:
        return {w - 1 - y, x};
    default:
        return {x, y};
    }
}

} // namespace

// The loop runs from -1 to 9, which also covers values outside 1 to 8; those must come back
// unchanged and keep the 3 × 2 size.
TEST(FixOrientation, EveryOrientationIsTheExactPixelPermutation)
{
    // The fixture is not square, so a missing or extra swap of sides fails the size check before
    // any pixel is compared.
    const Image stored(fixtures::numbered(3, 2));
    for (int orientation = -1; orientation <= 9; ++orientation) {
        SCOPED_TRACE(orientation);
        const Image upright = fixOrientation(stored, orientation);
        // Only the four transposing orientations swap width and height.
        const bool turned = orientation >= 5 && orientation <= 8;
        ASSERT_EQ(upright.size(), turned ? QSize(2, 3) : QSize(3, 2));
        for (int y = 0; y < upright.height(); ++y) {
            for (int x = 0; x < upright.width(); ++x) {
                // The stored size 3 × 2 is passed, not the upright size, because storedPosition
                // indexes the stored image.
                const QPoint from = storedPosition(orientation, x, y, 3, 2);
                EXPECT_EQ(fixtures::pixel(upright, x, y), fixtures::pixel(stored, from.x(), from.y()))
                    << "at " << x << "," << y;
            }
        }
    }
}

// Orientation 0 is outside the EXIF range and must leave the size as it is. An empty image stays 0
// × 0 even under a quarter turn.
TEST(FixOrientation, QuarterTurnOfALargePhotoSwapsItsSides)
{
    const Image photo(fixtures::uniform(4000, 3000, {10, 20, 30}));
    EXPECT_EQ(fixOrientation(photo, 6).size(), QSize(3000, 4000));
    EXPECT_EQ(fixOrientation(photo, 0).size(), QSize(4000, 3000));
    EXPECT_EQ(fixOrientation(Image(), 6).size(), QSize(0, 0));
}

namespace {

// Sets a file's modification time to `date`.
void setModificationTime(const QString &path, const QDateTime &date)
{
    QFile file(path);
    // The file is opened first because QFile only sets a time on an open file; a failed ASSERT
    // returns from this helper early.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
}

// The date the file system gives a file: its birth time where it keeps one, else its modification time.
QDateTime fileDate(const QString &path)
{
    const QFileInfo info(path);
    // birthTime is invalid on file systems that do not record creation, so the modification time
    // set by the test stands in for it there.
    return info.birthTime().isValid() ? info.birthTime() : info.lastModified();
}

} // namespace

namespace {

// A null member means that tag is not written at all, which is different from writing an empty or
// malformed value.
struct Dates
{
    const char *digitized = nullptr;
    const char *original = nullptr;
};

// Writes a small photo of the type its extension names carrying the dates, as a camera or phone
// stores them: in the EXIF of a JPEG or TIFF (exiv2), the eXIf chunk of a PNG or the Exif item of
// a HEIC (libvips). True when written.
bool writePhotoWithDates(const QString &path, const Dates &dates)
{
    // Started before any Exiv2 call below.
    platform::exiv2Runtime::ensureStarted();
    const vips::VImage pixels = fixtures::uniform(16, 16, {90, 120, 150});
    Exiv2::ExifData exif;
    if (dates.digitized)
        exif["Exif.Photo.DateTimeDigitized"] = dates.digitized;
    if (dates.original)
        exif["Exif.Photo.DateTimeOriginal"] = dates.original;
    // JPEG and TIFF are first written with pixels only, then reopened with Exiv2. readMetadata
    // comes before setExifData so the rewrite starts from what the file already holds.
    if (path.endsWith(".jpg") || path.endsWith(".tif")) {
        fixtures::write(pixels, path);
        // With no dates the file is left without EXIF, which is the case the file-date fallback is
        // tested on.
        if (!exif.empty()) {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            image->setExifData(exif);
            image->writeMetadata();
        }
        return true;
    }
    vips::VImage image = pixels.copy();
    if (!exif.empty()) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        // The encoded TIFF-structured blob is prefixed with the six-byte Exif header before it is
        // attached as the exif-data field that libvips saves.
        std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
        payload.insert(payload.end(), blob.begin(), blob.end());
        vips_image_set_blob_copy(image.get_image(), "exif-data", payload.data(), payload.size());
    }
    try {
        // HEIC goes through heifsave with HEVC compression; any other extension lets write_to_file
        // choose the saver from the suffix.
        if (path.endsWith(".heic"))
            image.heifsave(
                QFile::encodeName(path).constData(), vips::VImage::option()->set("compression", "hevc"));
        else
            image.write_to_file(QFile::encodeName(path).constData());
    } catch (const vips::VError &) {
        // A saver error becomes false, so the caller's ASSERT reports the case by name instead of
        // the exception escaping.
        return false;
    }
    return true;
}

} // namespace

TEST(PhotoDate, TheDigitizedElseTheOriginalDateOfAnyPhotoWithExifElseTheFileDate)
{
    testsupport::TempDir dir;
    const char *digitizedText = "2019:07:14 16:30:05";
    const char *originalText = "2018:03:02 09:08:07";
    const QDateTime digitized(QDate(2019, 7, 14), QTime(16, 30, 5));
    const QDateTime original(QDate(2018, 3, 2), QTime(9, 8, 7));
    // The modification time lies years away from both EXIF dates, so a wrong fallback cannot match
    // by accident.
    const QDateTime modified(QDate(2001, 2, 3), QTime(4, 5, 6));
    enum class Stamped {
        digitized,
        original,
        file,
    };
    struct Case
    {
        const char *name;
        Dates dates;
        Stamped stamped;
    };
    // "dashes" stores a digitized date with dashes instead of colons, and it must lose to the
    // original date. "blank" holds only the blank pattern and no original date, so it must fall to
    // the file date. GIF carries no EXIF here.
    const Case cases[] = {
        {"both.jpg", {digitizedText, originalText}, Stamped::digitized},
        {"digitized.jpg", {digitizedText, nullptr}, Stamped::digitized},
        {"original.jpg", {nullptr, originalText}, Stamped::original},
        {"dashes.jpg", {"2019-07-14 16:30:05", originalText}, Stamped::original},
        {"blank.jpg", {"    :  :     :  :  ", nullptr}, Stamped::file},
        {"none.jpg", {}, Stamped::file},
        {"both.tif", {digitizedText, originalText}, Stamped::digitized},
        {"original.tif", {nullptr, originalText}, Stamped::original},
        {"both.png", {digitizedText, originalText}, Stamped::digitized},
        {"original.png", {nullptr, originalText}, Stamped::original},
        {"none.png", {}, Stamped::file},
        {"both.heic", {digitizedText, originalText}, Stamped::digitized},
        {"original.heic", {nullptr, originalText}, Stamped::original},
        {"none.gif", {}, Stamped::file},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QLatin1String(c.name));
        ASSERT_TRUE(writePhotoWithDates(path, c.dates));
        // Set after writing, since the EXIF rewrite would otherwise overwrite the chosen time.
        setModificationTime(path, modified);
        const std::optional<QDateTime> date = photoDate(path);
        ASSERT_TRUE(date.has_value());
        // For the file case the expected value is read back from the file system rather than taken
        // as `modified`, because a birth time wins where one exists.
        const QDateTime expected = c.stamped == Stamped::digitized ? digitized
            : c.stamped == Stamped::original                       ? original
                                                                   : fileDate(path);
        // Compared as ISO text with milliseconds, so a difference below one second also fails.
        EXPECT_EQ(date->toString(Qt::ISODateWithMs), expected.toString(Qt::ISODateWithMs));
    }

    // The contents decide the type: a JPEG under another name still has its date read.
    const QString renamed = dir.file(QStringLiteral("jpeg-named.png"));
    // The copy carries a new name and a .png suffix, yet its EXIF original date must still be
    // found.
    ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("original.jpg")), renamed));
    EXPECT_EQ(photoDate(renamed).value_or(QDateTime()).toString(Qt::ISODate), original.toString(Qt::ISODate));

    // A file that is not an image still has a date: photoDate gives the file date. Only a file
    // that does not exist gives no value.
    const QString text = dir.write(QStringLiteral("text.jpg"), "not an image");
    setModificationTime(text, modified);
    EXPECT_EQ(photoDate(text), fileDate(text));
    EXPECT_EQ(photoDate(dir.file(QStringLiteral("missing.jpg"))), std::nullopt);
}
