#include "platform/ImageProperties.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using platform::ImageProperties;

TEST(ImageProperties, ReadsOrientationAndExifTexts)
{
    testsupport::TempDir dir;
    const vips::VImage pixels = fixtures::uniform(8, 8, {1, 2, 3});
    const QString jpeg = fixtures::write(pixels, dir.file(QStringLiteral("tagged.jpg")));
    fixtures::writeExif(jpeg, {{"Exif.Photo.DateTimeDigitized", "2020:01:02 03:04:05"}}, 6);
    const QString tiff = fixtures::write(pixels, dir.file(QStringLiteral("tagged.tif")));
    fixtures::writeExif(tiff, {{"Exif.Photo.DateTimeOriginal", "2021:01:02 03:04:05"}}, 9);

    const std::optional<ImageProperties> jpegProperties = ImageProperties::readFromFile(jpeg);
    ASSERT_TRUE(jpegProperties.has_value());
    EXPECT_EQ(jpegProperties->orientation(), 6);
    EXPECT_EQ(jpegProperties->exifString(QStringLiteral("Exif.Photo.DateTimeDigitized")),
        QStringLiteral("2020:01:02 03:04:05"));
    EXPECT_EQ(jpegProperties->exifString(QStringLiteral("Exif.Photo.DateTimeOriginal")), std::nullopt);
    EXPECT_EQ(jpegProperties->exifString(QStringLiteral("not a key")), std::nullopt);

    // An orientation outside 1 to 8 is reported as stored; what it means is the caller's business.
    const std::optional<ImageProperties> tiffProperties = ImageProperties::readFromFile(tiff);
    ASSERT_TRUE(tiffProperties.has_value());
    EXPECT_EQ(tiffProperties->orientation(), 9);
    EXPECT_EQ(tiffProperties->exifString(QStringLiteral("Exif.Photo.DateTimeOriginal")),
        QStringLiteral("2021:01:02 03:04:05"));

    const std::optional<ImageProperties> bare =
        ImageProperties::readFromFile(fixtures::write(pixels, dir.file(QStringLiteral("bare.png"))));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->orientation(), std::nullopt);
    EXPECT_EQ(ImageProperties().orientation(), std::nullopt);

    EXPECT_FALSE(
        ImageProperties::readFromFile(dir.write(QStringLiteral("text.jpg"), "no image")).has_value());
    EXPECT_FALSE(ImageProperties::readFromFile(dir.file(QStringLiteral("missing.jpg"))).has_value());
}
