// Photos that are not what their names or headers say: the batch refuses them promptly, with a
// reason, and never hangs or runs out of memory on them.

#include "engine/KVImageProcessingOperation.h"
#include "engine/PhotoSizeLimit.h"
#include "platform/FileTypes.h"
#include "platform/MainThread.h"

#include "BatchSettingsFixture.h"
#include "support/EncodedFixtures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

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
    const QString small = dir.write(QStringLiteral("small.jpg"), fixtures::makeJpeg({.width = 200, .height = 100}));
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

TEST(BadInput, APhotoThatCannotBeDecodedSaysSoNotThatEncodingFailed)
{
    TempDir dir;
    TempDir output;
    const QByteArray jpeg = fixtures::makeJpeg({.width = 256, .height = 256});
    const QString cut = dir.write(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2));
    const Outcome outcome =
        process(cut, output.path(), {.format = OutputType::JPEG, .keepOriginalQuality = false});
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(outcome.reason.startsWith(QStringLiteral("the photo cannot be read")))
        << outcome.reason.toStdString();
    EXPECT_FALSE(outcome.reason.contains(QStringLiteral("encoding")));
}
