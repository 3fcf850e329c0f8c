#include "engine/ImageOrientation.h"
#include "engine/PhotoDate.h"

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

TEST(FixOrientation, EveryOrientationIsTheExactPixelPermutation)
{
    const Image stored(fixtures::numbered(3, 2));
    for (int orientation = -1; orientation <= 9; ++orientation) {
        SCOPED_TRACE(orientation);
        const Image upright = fixOrientation(stored, orientation);
        const bool turned = orientation >= 5 && orientation <= 8;
        ASSERT_EQ(upright.size(), turned ? QSize(2, 3) : QSize(3, 2));
        for (int y = 0; y < upright.height(); ++y) {
            for (int x = 0; x < upright.width(); ++x) {
                const QPoint from = storedPosition(orientation, x, y, 3, 2);
                EXPECT_EQ(fixtures::pixel(upright, x, y), fixtures::pixel(stored, from.x(), from.y()))
                    << "at " << x << "," << y;
            }
        }
    }
}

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
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
}

// The date the file system gives a file: its birth time where it keeps one, else its modification time.
QDateTime fileDate(const QString &path)
{
    const QFileInfo info(path);
    return info.birthTime().isValid() ? info.birthTime() : info.lastModified();
}

} // namespace

TEST(PhotoDate, DigitizedDateOfJpegAndTiffElseTheFileDate)
{
    testsupport::TempDir dir;
    const vips::VImage pixels = fixtures::uniform(8, 8, {90, 120, 150});
    const QDateTime digitized(QDate(2019, 7, 14), QTime(16, 30, 5));
    const QDateTime modified(QDate(2001, 2, 3), QTime(4, 5, 6));
    struct Case
    {
        const char *name;
        const char *format;
        std::initializer_list<std::pair<const char *, const char *>> exif;
        bool usesExif;
    };
    const Case cases[] = {
        {"digitized.jpg", ".jpg", {{"Exif.Photo.DateTimeDigitized", "2019:07:14 16:30:05"}}, true},
        {"digitized.tif", ".tif", {{"Exif.Photo.DateTimeDigitized", "2019:07:14 16:30:05"}}, true},
        // The contents decide the type: a JPEG under another name still has its date read.
        {"jpeg-named.png", ".jpg", {{"Exif.Photo.DateTimeDigitized", "2019:07:14 16:30:05"}}, true},
        {"original-only.jpg", ".jpg", {{"Exif.Photo.DateTimeOriginal", "2019:07:14 16:30:05"}}, false},
        {"dashes.jpg", ".jpg", {{"Exif.Photo.DateTimeDigitized", "2019-07-14 16:30:05"}}, false},
        {"blank.jpg", ".jpg", {{"Exif.Photo.DateTimeDigitized", "    :  :     :  :  "}}, false},
        {"no-exif.jpg", ".jpg", {}, false},
        {"digitized.png", ".png", {{"Exif.Photo.DateTimeDigitized", "2019:07:14 16:30:05"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString temporary = dir.file(QStringLiteral("tmp") + QLatin1String(c.format));
        fixtures::write(pixels, temporary);
        if (c.exif.size() > 0)
            fixtures::writeExif(temporary, c.exif);
        const QString path = dir.file(QLatin1String(c.name));
        ASSERT_TRUE(QFile::rename(temporary, path));
        setModificationTime(path, modified);
        const std::optional<QDateTime> date = photoDate(path);
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(*date, c.usesExif ? digitized : fileDate(path));
    }

    const QString text = dir.write(QStringLiteral("text.jpg"), "not an image");
    setModificationTime(text, modified);
    EXPECT_EQ(photoDate(text), fileDate(text));
    EXPECT_EQ(photoDate(dir.file(QStringLiteral("missing.jpg"))), std::nullopt);
}
