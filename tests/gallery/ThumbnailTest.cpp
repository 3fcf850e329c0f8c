#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include "gallery/KVThumbnailCache.h"
#include "gallery/KVThumbnailQueue.h"
#include "gallery/KVThumbnailViewController.h"
#include "platform/Thumbnailer.h"

#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::Thumbnailer;

namespace {

// Two colours side by side, each `width` x `height`.
vips::VImage halves(int width, int height, std::vector<double> left, std::vector<double> right)
{
    return fixtures::uniform(width, height, left)
        .join(fixtures::uniform(width, height, right), VIPS_DIRECTION_HORIZONTAL);
}

TEST(Thumbnails, RequestSizeCoversTheCell)
{
    const struct
    {
        qint64 width, height;
        int orientation;
        std::optional<QSize> size;
    } cases[] = {
        {4000, 3000, 0, QSize(45, 34)},
        {6000, 4000, 1, QSize(45, 30)}, // exactly 3:2
        {3000, 4000, 0, QSize(45, 60)},
        {4000, 3000, 6, QSize(45, 60)}, // stored sideways: treated as 3000 x 4000
        {4000, 3000, 3, QSize(45, 34)}, // upside down keeps its shape
        {9000, 3000, 8, QSize(45, 135)},
        {9000, 3000, 0, QSize(90, 30)},
        {100000, 10, 0, QSize(360, 30)}, // a sliver is capped, not 300000 wide
        {10, 100000, 0, QSize(45, 360)},
        {0, 3000, 0, std::nullopt},
        {4000, 0, 0, std::nullopt},
        {-5, 10, 0, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " o" << c.orientation);
        EXPECT_EQ(KVThumbnailQueue::thumbnailRequestSize({c.width, c.height, c.orientation}), c.size);
    }
}

TEST(Thumbnails, ThumbnailerReadsUprightAndRefusesBadFiles)
{
    testsupport::TempDir dir;
    const QString sideways = dir.file("sideways.jpg");
    fixtures::write(halves(200, 300, {255, 0, 0}, {0, 0, 255}), sideways);
    fixtures::writeExif(sideways, {}, 6);
    const auto header = Thumbnailer::readHeader(sideways);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->pixelWidth, 400);
    EXPECT_EQ(header->pixelHeight, 300);
    EXPECT_EQ(header->orientation, 6);
    // Upright: a quarter turn makes it portrait, red (the stored left) at the top.
    const QImage upright = Thumbnailer::imageWithPreviewOfFileAtPath(sideways, QSize(45, 60));
    ASSERT_FALSE(upright.isNull());
    EXPECT_EQ(upright.size(), QSize(45, 60));
    EXPECT_EQ(upright.format(), QImage::Format_RGB888);
    EXPECT_GT(QColor(upright.pixel(22, 2)).red(), 200);
    EXPECT_GT(QColor(upright.pixel(22, 57)).blue(), 200);

    const QString alpha = dir.file("alpha.png");
    fixtures::write(halves(40, 40, {0, 255, 0, 255}, {0, 0, 0, 0}), alpha);
    const QImage withAlpha = Thumbnailer::imageWithPreviewOfFileAtPath(alpha, QSize(40, 20));
    ASSERT_EQ(withAlpha.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(withAlpha.pixel(5, 10)), 255);
    EXPECT_EQ(qAlpha(withAlpha.pixel(35, 10)), 0);

    const QString bmp = dir.file("picture.bmp");
    QImage bmpSource(60, 30, QImage::Format_RGB32);
    bmpSource.fill(Qt::yellow);
    ASSERT_TRUE(bmpSource.save(bmp, "BMP"));
    EXPECT_EQ(Thumbnailer::readHeader(bmp)->pixelWidth, 60);
    EXPECT_EQ(Thumbnailer::imageWithPreviewOfFileAtPath(bmp, QSize(30, 15)).size(), QSize(30, 15));

    // Missing, not an image, cut short, or an untrusted format in disguise: no thumbnail.
    QByteArray jpeg = testsupport::readFile(sideways);
    const QString bad[] = {
        dir.file("missing.jpg"),
        dir.write("text.jpg", "just some words, not a photo"),
        dir.write("truncated.jpg", jpeg.left(jpeg.size() / 2)),
        dir.write("vector.jpg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"),
        QString(),
    };
    for (const QString &path : bad) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(Thumbnailer::imageWithPreviewOfFileAtPath(path, QSize(45, 34)).isNull());
    }
    EXPECT_FALSE(Thumbnailer::readHeader(bad[0]));
    EXPECT_FALSE(Thumbnailer::readHeader(bad[1]));
}

TEST(Thumbnails, MadeThumbnailIsTheCroppedCell)
{
    testsupport::TempDir dir;
    const QString wide = dir.file("wide.jpg");
    // 3:1, left half red, right half blue: the 45 x 30 middle shows both halves.
    fixtures::write(halves(450, 300, {255, 0, 0}, {0, 0, 255}), wide);
    const QImage made = KVThumbnailQueue::makeThumbnail(wide, 1.0);
    EXPECT_EQ(made.size(), QSize(45, 30));
    EXPECT_EQ(made.format(), QImage::Format_RGB888);
    const QImage twice = KVThumbnailQueue::makeThumbnail(wide, 2.0);
    EXPECT_EQ(twice.size(), QSize(90, 60));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    EXPECT_TRUE(KVThumbnailQueue::makeThumbnail(dir.write("bad.jpg", "nope"), 1.0).isNull());
}

TEST(Thumbnails, CacheStaysWithinItsBudgetAndRemembersFailures)
{
    QImage thumbnail(45, 30, QImage::Format_RGB888);
    thumbnail.fill(Qt::gray);
    const qint64 cost = KVThumbnailCache::costOf(QStringLiteral("/p/0"), thumbnail);
    KVThumbnailCache cache(cost * 3);
    for (int i = 0; i < 3; ++i)
        cache.store(QStringLiteral("/p/%1").arg(i), thumbnail);
    ASSERT_TRUE(cache.image("/p/0")); // now the most recently used
    cache.store("/p/3", thumbnail);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_LE(cache.byteCount(), cache.byteBudget());
    EXPECT_TRUE(cache.contains("/p/0"));
    EXPECT_FALSE(cache.contains("/p/1")); // the least recently used went
    EXPECT_TRUE(cache.contains("/p/3"));

    const QDateTime then = QDateTime::fromSecsSinceEpoch(1000);
    cache.markFailed("/p/bad", then);
    EXPECT_TRUE(cache.hasFailed("/p/bad", then));
    EXPECT_FALSE(cache.hasFailed("/p/bad", then.addSecs(1))); // the file changed: try again
    cache.removeAll();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.byteCount(), 0);
    EXPECT_FALSE(cache.hasFailed("/p/bad", then));
}

/// A maker that waits until released, and counts what it made.
struct GatedMaker
{
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> started {0};
    std::atomic<int> calls {0};
    QStringList made;

    KVThumbnailQueue::Maker maker()
    {
        return [this](const QString &path, qreal) {
            ++started;
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return open; });
            ++calls;
            made << path;
            if (path.contains("bad"))
                return QImage();
            QImage image(45, 30, QImage::Format_RGB888);
            image.fill(Qt::darkGreen);
            return image;
        };
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        released.notify_all();
    }
};

TEST(Thumbnails, QueueMergesDropsAndRemembers)
{
    auto cache = std::make_shared<KVThumbnailCache>();
    GatedMaker gate;
    KVThumbnailQueue queue(cache, gate.maker());
    QList<QPair<QString, IndexSet>> finished;
    QObject::connect(
        &queue, &KVThumbnailQueue::thumbnailFinished, [&](const QString &path, const IndexSet &indexes) {
            finished.append({path, indexes});
        });
    const QDateTime now = QDateTime::currentDateTime();

    queue.request("/a", 0, 1, now); // taken by the worker, waits at the gate
    ASSERT_TRUE(testsupport::waitUntil([&] { return gate.started == 1; }));
    queue.request("/a", 5, 1, now); // merged into the one being made
    queue.request("/b", 1, 1, now);
    queue.request("/b", 2, 1, now); // merged into the queued one
    queue.request("/gone", 3, 1, now);
    queue.withdraw("/gone"); // its item left the screen
    queue.request("/bad", 4, 1, now);
    gate.release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue.pendingCount() == 0 && finished.size() == 2; }));
    testsupport::waitUntil([] { return false; }, 50);

    EXPECT_EQ(gate.made, (QStringList {"/a", "/b", "/bad"}));
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished[0], qMakePair(QString("/a"), IndexSet {0, 5}));
    EXPECT_EQ(finished[1], qMakePair(QString("/b"), IndexSet {1, 2}));
    EXPECT_TRUE(cache->contains("/a"));
    EXPECT_TRUE(cache->hasFailed("/bad", now));
}

TEST(Thumbnails, ClearingDropsWorkInFlightAndDestructionIsClean)
{
    auto cache = std::make_shared<KVThumbnailCache>();
    GatedMaker gate;
    auto queue = std::make_unique<KVThumbnailQueue>(cache, gate.maker());
    int announced = 0;
    QObject::connect(queue.get(), &KVThumbnailQueue::thumbnailFinished, [&] { ++announced; });
    queue->request("/a", 0, 1, QDateTime());
    queue->request("/b", 1, 1, QDateTime());
    ASSERT_TRUE(testsupport::waitUntil([&] { return gate.started == 1; }));
    queue->withdrawAll(); // the gallery was cleared: "/b" never runs, "/a" is not stored
    gate.release();
    testsupport::waitUntil([&] { return queue->pendingCount() == 0; });
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(cache->count(), 0);
    EXPECT_EQ(gate.made, QStringList {"/a"});

    // Destroyed with requests waiting: nothing is delivered afterwards, nothing crashes.
    GatedMaker slow;
    auto second = std::make_unique<KVThumbnailQueue>(cache, slow.maker());
    for (int i = 0; i < 20; ++i)
        second->request(QStringLiteral("/p%1").arg(i), i, 1, QDateTime());
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        slow.release();
    });
    second.reset();
    opener.join();
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_LE(slow.calls.load(), 1);
}

// A pipe named like a photo in the list is passed over at once: the photos after it still get
// their thumbnails.
TEST(Thumbnails, APipeInTheListNeverBlocksTheQueue)
{
    testsupport::TempDir dir;
    const QString pipe = dir.file(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString photo = dir.file(QStringLiteral("photo.jpg"));
    fixtures::write(halves(90, 60, {255, 0, 0}, {0, 0, 255}), photo);
    auto cache = std::make_shared<KVThumbnailCache>();
    KVThumbnailQueue queue(cache);
    QStringList finished;
    QObject::connect(&queue, &KVThumbnailQueue::thumbnailFinished,
        [&](const QString &path, const IndexSet &) { finished << path; });
    const QDateTime now = QDateTime::currentDateTime();
    queue.request(pipe, 0, 1, now);
    queue.request(photo, 1, 1, now);
    const bool done = testsupport::waitUntil([&] { return finished.contains(photo); }, 5000);
    // A reader stuck in the pipe would wait for a writer for ever: give it one each time, so that
    // a failure ends the test instead of hanging it.
    bool released = false;
    testsupport::waitUntil(
        [&] {
            if (const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                writer >= 0) {
                released = true;
                ::close(writer);
            }
            return queue.pendingCount() == 0;
        },
        10000);
    EXPECT_TRUE(done);
    EXPECT_FALSE(released);
    EXPECT_TRUE(cache->contains(photo));
    EXPECT_TRUE(cache->hasFailed(pipe, now));
}

TEST(Thumbnails, ItemMasksTheEdgeFacingTheSelection)
{
    KVThumbnailViewController item;
    item.resize(45, 34);
    item.show();
    EXPECT_EQ(item.imageView()->geometry(), QRect(0, 2, 45, 30));
    item.setHidesTrailingEdge(true);
    EXPECT_EQ(item.imageView()->maskRect(), QRect(0, 0, 43, 30));
    item.setHidesLeadingEdge(true);
    EXPECT_EQ(item.imageView()->maskRect(), QRect(2, 0, 43, 30));
    // Clearing the other flag clears whichever mask is laid, though this flag still reads true.
    item.setHidesTrailingEdge(false);
    EXPECT_EQ(item.imageView()->maskRect(), std::nullopt);
    EXPECT_TRUE(item.hidesLeadingEdge());
    // Each assignment sizes a fresh mask from the frame at that moment.
    item.setHidesTrailingEdge(true);
    item.resize(60, 40);
    item.setHidesTrailingEdge(true);
    EXPECT_EQ(item.imageView()->maskRect(), QRect(0, 0, 58, 36));

    // The trimmed column shows what lies behind the item.
    item.resize(45, 34);
    QImage picture(45, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    item.imageView()->setImage(picture);
    item.setHidesLeadingEdge(true);
    QImage shown(45, 34, QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    item.render(&shown);
    EXPECT_EQ(qAlpha(shown.pixel(1, 17)), 0);
    EXPECT_EQ(QColor(shown.pixel(2, 17)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(44, 17)), QColor(Qt::red));
}

} // namespace
