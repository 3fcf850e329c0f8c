// Photos that are not what their names or headers say: the batch refuses them promptly, with a
// reason, and never hangs or runs out of memory on them.

#include "engine/KVImageProcessingOperation.h"
#include "engine/PhotoSizeLimit.h"
#include "platform/FileTypes.h"
#include "platform/MainThread.h"

#include "BatchSettingsFixture.h"
#include "support/EncodedFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using batchfixture::settingsWith;
using OutputType = KVFormatSettings::KVOutputType;
using testsupport::TempDir;

namespace {

struct Outcome
{
    bool succeeded = false;
    bool failed = false;
    QString reason;
    qint64 milliseconds = 0;
};

// Runs one operation to its end on a worker and delivers its report.
Outcome process(const QString &source, const QString &outputFolder, const batchfixture::Switches &switches)
{
    auto outcome = std::make_shared<Outcome>();
    auto operation = std::make_shared<KVImageProcessingOperation>(
        source, 0, outputFolder, settingsWith(switches), std::make_shared<KVOutputReservations>(),
        [outcome](const KVPhotoOutcome &) { outcome->succeeded = true; },
        [outcome](const KVPhotoOutcome &reported) {
            outcome->failed = true;
            outcome->reason = reported.reason;
        });
    QElapsedTimer timer;
    timer.start();
    {
        platform::OperationQueue queue(1);
        queue.addOperation(operation);
        queue.waitUntilAllOperationsAreFinished();
    }
    outcome->milliseconds = timer.elapsed();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    return *outcome;
}

// A named pipe at `path`. Whoever opens it for reading waits for a writer; a guard opens it for
// writing after a few seconds, so that a reader stuck in there ends and the test can fail instead
// of hanging.
class PipeNamedLikeAPhoto
{
public:
    explicit PipeNamedLikeAPhoto(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        ::mkfifo(m_path.constData(), 0600);
        m_guard = std::thread([this] {
            for (int i = 0; i < 50 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (!m_done) {
                const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    m_released = true;
                    ::close(writer);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~PipeNamedLikeAPhoto()
    {
        m_done = true;
        m_guard.join();
    }
    /// True when some reader had blocked on the pipe and had to be released.
    bool hadToRelease() const { return m_released; }

private:
    QByteArray m_path;
    std::atomic<bool> m_done {false};
    std::atomic<bool> m_released {false};
    std::thread m_guard;
};

QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    // A few rows of compressed zeros: the file is tiny, its header claims billions of pixels.
    const QByteArray rows = qCompress(QByteArray(64 * 1024, '\0')).mid(4);
    return fixtures::pngFromChunks({{"IHDR", header}, {"IDAT", rows}, {"IEND", {}}});
}

} // namespace

TEST(BadInput, APipeNamedLikeAPhotoIsRefusedWithoutBlocking)
{
    TempDir dir;
    TempDir output;
    const QString pipe = dir.file(QStringLiteral("photo.jpg"));
    PipeNamedLikeAPhoto fifo(pipe);
    EXPECT_FALSE(platform::FileTypes::typeOfFile(pipe).has_value());
    for (const batchfixture::Switches &switches :
        {batchfixture::Switches {.rename = true}, batchfixture::Switches {.format = OutputType::PNG}}) {
        const Outcome outcome = process(pipe, output.path(), switches);
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.reason, QStringLiteral("not a regular file"));
    }
    EXPECT_FALSE(fifo.hadToRelease());
}

TEST(BadInput, APhotoBeyondThePixelLimitIsRefusedBeforeDecoding)
{
    TempDir dir;
    TempDir output;
    const QString bomb = dir.write(QStringLiteral("bomb.png"), pngHeaderClaiming(60000, 60000));
    ASSERT_LT(QFile(bomb).size(), 100 * 1024);
    const Outcome outcome = process(bomb, output.path(), {.format = OutputType::JPEG});
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(outcome.reason.contains(QStringLiteral("60000 × 60000 pixels")))
        << outcome.reason.toStdString();
    EXPECT_LT(outcome.milliseconds, 2000);

    // A small photo resized far beyond the limit is refused the same way, before anything is
    // scaled.
    const QString small =
        dir.write(QStringLiteral("small.jpg"), fixtures::makeJpeg({.width = 200, .height = 100}));
    const Outcome enlarged = process(small, output.path(), {.resizeWidth = 100000});
    EXPECT_TRUE(enlarged.failed);
    EXPECT_TRUE(enlarged.reason.contains(QStringLiteral("100000 × 50000 pixels")))
        << enlarged.reason.toStdString();
    EXPECT_LT(enlarged.milliseconds, 2000);

    // The limit itself, at its edge.
    EXPECT_TRUE(PhotoSizeLimit::allows({16384, 16384}));
    EXPECT_FALSE(PhotoSizeLimit::allows({16385, 16384}));
    EXPECT_TRUE(PhotoSizeLimit::allows({1, 268435456}));
    EXPECT_FALSE(PhotoSizeLimit::allows({0, 10}));
}

// A file cut short after its header decodes only while its output is written; whatever the
// output and the steps before it, that is a failure to read the photo, not to write the output.
TEST(BadInput, APhotoThatCannotBeDecodedSaysSoNotThatEncodingFailed)
{
    TempDir dir;
    TempDir output;
    const QByteArray jpeg = fixtures::makeJpeg({.width = 256, .height = 256});
    const QString cutJpeg = dir.write(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2));
    const QByteArray png = testsupport::readFile(
        fixtures::write(fixtures::photoLike(256, 256, 3), dir.file(QStringLiteral("whole.png"))));
    const QString cutPng = dir.write(QStringLiteral("cut.png"), png.left(png.size() / 2));
    const struct
    {
        const char *name;
        QString source;
        batchfixture::Switches switches;
    } cases[] = {
        {"JPEG to JPEG", cutJpeg, {.format = OutputType::JPEG, .keepOriginalQuality = false}},
        {"JPEG with a text mark", cutJpeg,
            {.watermarks = {batchfixture::watermark(KVWatermarkType::text, QStringLiteral("mark"))}}},
        {"JPEG resized", cutJpeg, {.resizeWidth = 100}},
        {"JPEG to PNG", cutJpeg, {.format = OutputType::PNG}},
        {"JPEG to TIFF", cutJpeg, {.format = OutputType::TIFF}},
        {"PNG to PNG", cutPng, {.metadataKept = 0}},
        {"PNG to JPEG", cutPng, {.format = OutputType::JPEG}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = process(c.source, output.path(), c.switches);
        EXPECT_TRUE(outcome.failed);
        EXPECT_TRUE(outcome.reason.startsWith(QStringLiteral("the photo cannot be read")))
            << outcome.reason.toStdString();
        EXPECT_FALSE(outcome.reason.contains(QStringLiteral("encoding")));
    }
}

// The image library keeps one error text for all threads. A photo's reason never takes it up, so
// errors that other photos' work leaves there while this one runs never turn up as its reason.
// Each operation here plays the neighbour that fails beside it: at each of its cancellation
// points, the library's error text gains a failure naming the next photo.
TEST(BadInput, EachFailedPhotoGetsTheReasonOfItsOwnWork)
{
    TempDir dir;
    TempDir output;
    const QByteArray jpeg = fixtures::makeJpeg({.width = 256, .height = 256});
    constexpr int count = 12;
    const auto name = [](int i) { return QStringLiteral("cut%1.jpg").arg(i % count); };
    QList<std::shared_ptr<KVPhotoOutcome>> outcomes;
    platform::OperationQueue queue(5);
    for (int i = 0; i < count; ++i) {
        const QString source = dir.write(name(i), jpeg.left(jpeg.size() / 2 + i));
        auto outcome = std::make_shared<KVPhotoOutcome>();
        const auto keep = [outcome](const KVPhotoOutcome &reported) { *outcome = reported; };
        outcomes << outcome;
        auto operation = std::make_shared<KVImageProcessingOperation>(source, i, output.path(),
            settingsWith({.format = i % 2 ? OutputType::PNG : OutputType::JPEG}),
            std::make_shared<KVOutputReservations>(), keep, keep);
        operation->setCancellationPointObserverForTesting([neighbour = name(i + 1).toUtf8()](int) {
            vips_error("VipsJpeg", "%s: Premature end of input file", neighbour.constData());
        });
        queue.addOperation(operation);
    }
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::all_of(outcomes.begin(), outcomes.end(),
            [](const auto &outcome) { return !outcome->sourcePath.isEmpty(); });
    }));
    vips_error_clear();
    for (int i = 0; i < count; ++i) {
        const KVPhotoOutcome &outcome = *outcomes[i];
        SCOPED_TRACE(name(i).toStdString());
        EXPECT_EQ(outcome.sourcePath, dir.file(name(i)));
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.reason.toStdString(), "the photo cannot be read: its data is damaged or cut short");
        for (int other = 0; other < count; ++other)
            EXPECT_FALSE(outcome.reason.contains(name(other))) << outcome.reason.toStdString();
    }
}
