#include "engine/KVWatermarkPictures.h"
#include "engine/KVImageProcessor.h"

#include "support/EncodedFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <thread>
#include <vector>

using testsupport::TempDir;

namespace {

KVWatermark imageWatermark(const QString &path, double width, double height)
{
    KVWatermark watermark;
    watermark.setPostsPropertyChangedNotifications(false);
    watermark.setType(KVWatermarkType::image);
    watermark.setImagePath(path);
    watermark.setImageWidth(width);
    watermark.setImageHeight(height);
    watermark.setOpacity(1);
    watermark.setConstrainsImageProportions(false);
    return watermark;
}

double largestDifference(const platform::Image &a, const platform::Image &b)
{
    const std::vector<double> first = fixtures::samples(a);
    const std::vector<double> second = fixtures::samples(b);
    if (first.size() != second.size())
        return 1e9;
    double largest = 0;
    for (size_t i = 0; i < first.size(); ++i)
        largest = std::max(largest, std::abs(first[i] - second[i]));
    return largest;
}

} // namespace

TEST(KVWatermarkPictures, APictureIsReadOnceForTheWholeBatch)
{
    TempDir dir;
    // A large picture drawn small, as a logo on every photo of a batch.
    const QString path =
        dir.write(QStringLiteral("logo.jpg"), fixtures::makeJpeg({.width = 2400, .height = 1600}));
    const KVWatermark watermark = imageWatermark(path, 120, 80);
    KVWatermarkPictures pictures;
    ASSERT_EQ(pictures.pictureSize(watermark), QSize(2400, 1600));

    // Several workers at once, at the sizes a batch's photos ask for.
    std::vector<std::thread> workers;
    std::vector<std::optional<platform::Image>> made(6);
    for (size_t i = 0; i < made.size(); ++i)
        workers.emplace_back(
            [&, i] { made[i] = pictures.picture(watermark, QSize(120 + int(i % 2) * 30, 80)); });
    for (std::thread &worker : workers)
        worker.join();
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_TRUE(made[i].has_value());
        EXPECT_EQ(made[i]->size(), QSize(120 + int(i % 2) * 30, 80));
    }

    // The same pixels as a mark made straight from the file, within the rounding of a reduced
    // decode and of which size the workers happened to ask for first.
    const platform::Image photo(fixtures::uniform(600, 400, {128, 128, 128}));
    const platform::Image direct = KVImageProcessor::shared().applyWatermark(watermark, photo, QString());
    const platform::Image cached =
        KVImageProcessor::shared().applyWatermark(watermark, photo, QString(), &pictures);
    EXPECT_LE(largestDifference(direct, cached), 8);

    // Once read, the file is not needed again for the rest of the batch, at any size up to the
    // one it was decoded for.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(pictures.picture(watermark, QSize(100, 60)).has_value());
    EXPECT_TRUE(pictures.picture(watermark, QSize(120, 80)).has_value());
    EXPECT_FALSE(KVImageProcessor::watermarkPicture(watermark).has_value());
}

TEST(KVWatermarkPictures, AMissingOrUnreadablePictureGivesNone)
{
    TempDir dir;
    const QString broken = dir.write(QStringLiteral("broken.png"), "not a picture");
    KVWatermarkPictures pictures;
    for (const QString &path : {dir.file(QStringLiteral("missing.png")), broken, dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        const KVWatermark watermark = imageWatermark(path, 50, 50);
        EXPECT_FALSE(pictures.pictureSize(watermark).has_value());
        EXPECT_FALSE(pictures.picture(watermark, QSize(50, 50)).has_value());
    }
}
