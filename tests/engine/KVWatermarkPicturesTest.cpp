#include "engine/KVWatermarkPictures.h"
#include "engine/KVImageProcessor.h"

#include "support/EncodedFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>
#include <utility>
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

// A picture that cannot be drawn is named with its reason; one beyond the limit is refused from
// its header (these hold no pixels at all), and a damaged one is decoded once for the whole batch.
TEST(KVWatermarkPictures, APictureThatCannotBeDrawnSaysWhy)
{
    using Problem = watermarkPicture::Problem;
    TempDir dir;
    const struct
    {
        const char *name;
        QString path;
        Problem problem;
        std::optional<QSize> size;
    } cases[] = {
        {"missing", dir.file(QStringLiteral("gone.png")), Problem::missing, std::nullopt},
        {"not a picture", dir.write(QStringLiteral("words.png"), "not a picture"), Problem::unreadable,
            std::nullopt},
        {"beyond the limit", dir.write(QStringLiteral("huge.png"), fixtures::pngHeaderOnly({60000, 60000})),
            Problem::tooLarge, std::nullopt},
        {"wider than the limit", dir.write(QStringLiteral("line.png"), fixtures::pngHeaderOnly({100000, 1})),
            Problem::tooLarge, std::nullopt},
        {"cut short", dir.write(QStringLiteral("cut.png"), fixtures::pngCutShort({64, 48})), Problem::damaged,
            QSize(64, 48)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KVWatermarkPictures pictures;
        const KVWatermark watermark = imageWatermark(c.path, 32, 24);
        EXPECT_EQ(pictures.pictureSize(watermark), c.size);
        EXPECT_FALSE(pictures.picture(watermark, QSize(32, 24)).has_value());
        EXPECT_EQ(pictures.problem(watermark), c.problem);
        int questions = 0;
        EXPECT_FALSE(pictures.picture(watermark, QSize(40, 30), [&] { return ++questions < 0; }).has_value());
        EXPECT_EQ(questions, 0) << "decoded again";
    }
}

// A picture is decoded as a stream and reduced as it goes, never held whole: it asks whether it is
// cancelled for every row it makes, and it makes rows only as large as the mark is drawn, so a
// stop is heeded within a few of the picture's rows. A stopped decode costs the picture nothing;
// the next photo decodes it.
TEST(KVWatermarkPictures, ADecodeHoldsAFewRowsAndStopsAtTheFirstYes)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("tall.png"));
    fixtures::write(fixtures::uniform(200, 20000, {200, 30, 30, 255}), path);
    const qint64 wholePicture = 200 * 20000 * 4;
    const KVWatermark watermark = imageWatermark(path, 2, 200);
    KVWatermarkPictures pictures;
    const qint64 before = qint64(vips_tracked_get_mem());
    qint64 mostHeld = 0;
    int questions = 0;
    const auto ask = [&](int yesAt) {
        return [&, yesAt] {
            mostHeld = std::max(mostHeld, qint64(vips_tracked_get_mem()) - before);
            return ++questions == yesAt;
        };
    };

    EXPECT_FALSE(pictures.picture(watermark, QSize(2, 200), ask(5)).has_value());
    EXPECT_EQ(questions, 5);
    EXPECT_EQ(pictures.problem(watermark), std::nullopt);

    // Decoded at twice the drawn size, then scaled to it: a question for each of those rows.
    questions = 0;
    const std::optional<platform::Image> drawn = pictures.picture(watermark, QSize(2, 200), ask(0));
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->size(), QSize(2, 200));
    EXPECT_EQ(questions, 400 + 200);
    EXPECT_LT(mostHeld, wholePicture / 4);
}

// A worker waiting for another one's decode of the same picture leaves on its own cancel, without
// waiting for that decode to end.
TEST(KVWatermarkPictures, AWaitingWorkerLeavesOnItsOwnCancel)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("logo.png"));
    fixtures::write(fixtures::photoLike(200, 200, 4), path);
    const KVWatermark watermark = imageWatermark(path, 50, 50);
    KVWatermarkPictures pictures;

    // The first worker's decode stands still after its first row until it is let go.
    std::promise<void> decoding;
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    bool first = true;
    std::optional<platform::Image> firstResult;
    std::thread firstWorker([&] {
        firstResult = pictures.picture(watermark, QSize(50, 50), [&] {
            if (std::exchange(first, false)) {
                decoding.set_value();
                released.wait();
            }
            return false;
        });
    });
    decoding.get_future().wait();

    std::atomic<bool> secondReturned = false;
    std::optional<platform::Image> secondResult;
    std::thread secondWorker([&] {
        secondResult = pictures.picture(watermark, QSize(50, 50), [] { return true; });
        secondReturned = true;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return secondReturned.load(); }, 20000));
    letGo.set_value();
    secondWorker.join();
    firstWorker.join();
    EXPECT_FALSE(secondResult.has_value());
    ASSERT_TRUE(firstResult.has_value());
    EXPECT_EQ(firstResult->size(), QSize(50, 50));
}

// A small picture stored far larger than the photos (within the sizes the watermark takes) is
// computed only where it lies on a photo: a marked photo holds no copy of the whole mark, turned
// or not, so its memory follows the photo's size rather than the mark's. (Computing the part that
// shows takes a few megabytes of buffers at most, whatever the mark's size; some of them may
// still be held by the library's threads when the photo is done.)
TEST(KVWatermarkPictures, AMarkFarLargerThanThePhotoIsComputedOnlyWhereItShows)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("logo.png"));
    fixtures::write(fixtures::photoLike(60, 30, 4), path);
    const qint64 wholeMark = qint64(6000) * 3000 * 4;
    const platform::Image photo(fixtures::uniform(120, 80, {128, 128, 128}));
    for (double angle : {0.0, 90.0, 30.0}) {
        SCOPED_TRACE(angle);
        KVWatermark watermark = imageWatermark(path, 6000, 3000);
        watermark.setRotationAngle(angle);
        watermark.setRelativePosition(QPointF(0.5, 0.5));
        KVWatermarkPictures pictures;
        const qint64 before = qint64(vips_tracked_get_mem());
        const std::optional<platform::Image> marked =
            KVImageProcessor::shared()
                .applyWatermark(watermark, photo, QString(), &pictures)
                .copiedToMemory();
        ASSERT_TRUE(marked.has_value());
        EXPECT_LT(qint64(vips_tracked_get_mem()) - before, wholeMark / 4);
        EXPECT_NE(fixtures::pixel(*marked, 60, 40), fixtures::pixel(photo, 60, 40)) << "no mark drawn";
    }
}
