/*
 * Runs KVImageProcessingOperation end to end against real files in temporary folders. Each test
 * writes source photos, builds operations with makeOperation so that their success and failure
 * callbacks count into one shared Reports, and runs them on a platform::OperationQueue through
 * runAll. It then pumps the Qt event loop, because reports are posted to the main thread and
 * arrive only when that loop runs. The assertions read the output folder, the reported outcomes
 * and the argument lists recorded by a FakeOptimizer, which UseOptimizer installs for the span of
 * one scope. Operations that share one KVOutputReservations compete for the same names, so naming
 * order and clashes can be checked.
 */
#include "engine/KVImageProcessingOperation.h"

#include "engine/KVFileIntake.h"
#include "engine/KVJpegTools.h"
#include "engine/KVOutputFolder.h"
#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/ImageProperties.h"
#include "platform/ImageSource.h"
#include "platform/MainThread.h"
#include "platform/NativePaths.h"

#include "BatchSettingsFixture.h"
#include "support/ColourProfiles.h"
#include "support/EncodedFixtures.h"
#include "support/FakeOptimizer.h"
#include "support/HeicFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"
#include "support/WriteLimits.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <atomic>

using batchfixture::settingsWith;
using batchfixture::Switches;
using batchfixture::watermark;
using Level = KVOptimizeSettings::KVOptimizationLevel;
using OutputType = KVFormatSettings::KVOutputType;
using testsupport::TempDir;

namespace {

// The reports one or more operations made, counted on the main thread.
struct Reports
{
    // Goes up by one for each success callback, as failures does for each failure callback, so
    // total() equals the number of reports delivered so far.
    int successes = 0;
    int failures = 0;
    // Sticky: the first report that arrives off the main thread sets this, and later reports never
    // clear it.
    bool offMainThread = false;
    /// What each report said, in the order they came.
    QList<KVPhotoOutcome> outcomes;
    // The cancellation tests expect this to be 0, meaning that neither callback ran.
    int total() const { return successes + failures; }
};

// Both callbacks hold the same Reports, so several operations can count into one tally. Each
// operation gets a fresh KVOutputReservations by default, so it never competes for names. Tests
// that check name clashes pass one shared reservations object instead.
std::shared_ptr<KVImageProcessingOperation> makeOperation(const QString &source, const QString &outputFolder,
    std::shared_ptr<const KVBatchSettings> settings, std::shared_ptr<Reports> reports,
    qint64 serialNumber = 0,
    std::shared_ptr<KVOutputReservations> reservations = std::make_shared<KVOutputReservations>())
{
    // Builds a callback from a pointer to a Reports member. For example,
    // count(&Reports::successes) gives a lambda that adds one to successes, appends the outcome
    // and checks which thread it is on. Each lambda captures its own copy of the shared_ptr, which
    // keeps the tally alive as long as the operation.
    const auto count = [reports](int Reports::*counter) {
        return [reports, counter](const KVPhotoOutcome &outcome) {
            (*reports).*counter += 1;
            reports->outcomes << outcome;
            // The OR keeps an earlier sighting of a report that came off the main thread.
            reports->offMainThread = reports->offMainThread || !platform::mainThread::isMainThread();
        };
    };
    // The success callback comes before the failure callback in the argument order.
    return std::make_shared<KVImageProcessingOperation>(source, serialNumber, outputFolder,
        std::move(settings), std::move(reservations), count(&Reports::successes), count(&Reports::failures));
}

// Delivers every report already on its way to the main thread.
void deliverReports()
{
    // Sends and processes events repeatedly, so events posted while earlier ones are handled also
    // arrive before the test reads the tally.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Runs operations on a queue of the batch's width until all have ended, then delivers their reports.
void runAll(const QList<std::shared_ptr<KVImageProcessingOperation>> &operations, int width = 5)
{
    // Up to `width` operations run at the same time, as they would in a batch.
    platform::OperationQueue queue(width);
    for (const auto &operation : operations)
        queue.addOperation(operation);
    // Returns once every operation has ended. Their reports are still only posted to the main
    // thread, which is this test thread, so deliverReports is needed to hand them over.
    queue.waitUntilAllOperationsAreFinished();
    deliverReports();
}

// Uses the default private reservations, so a single photo always gets its natural name.
std::shared_ptr<Reports> runOne(const QString &source, const QString &outputFolder,
    std::shared_ptr<const KVBatchSettings> settings, qint64 serialNumber = 0)
{
    auto reports = std::make_shared<Reports>();
    runAll({makeOperation(source, outputFolder, std::move(settings), reports, serialNumber)});
    return reports;
}

QStringList filesIn(const QString &folder)
{
    // Lists hidden entries and folders as well as files, sorted by name, so a leftover temporary
    // file or folder changes the comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Sources of every accepted type, written into `dir`.
QString writeSource(const TempDir &dir, const QString &name)
{
    const QString path = dir.file(name);
    // Takes the text after the last dot and lowercases it, so "IMG_1.JPG" gives "jpg" while the
    // file keeps its own spelling.
    const QString type = name.section(u'.', -1).toLower();
    if (type == QLatin1String("jpg") || type == QLatin1String("jpeg"))
        return dir.write(name, fixtures::makeJpeg({.width = 64, .height = 48, .quality = 63}));
    if (type == QLatin1String("bmp")) {
        // Writes a PNG first, re-encodes it to BMP with QImage, then removes the PNG, so only the
        // requested file stays in `dir`.
        fixtures::photoLike(40, 30, 3).write_to_file(
            QFile::encodeName(dir.file(QStringLiteral("bmp.png"))).constData());
        QImage(dir.file(QStringLiteral("bmp.png"))).save(path, "BMP");
        QFile::remove(dir.file(QStringLiteral("bmp.png")));
        return path;
    }
    // Every other suffix (png, gif, tif, heic) goes to fixtures::write with the target path.
    return fixtures::write(fixtures::photoLike(40, 30, 3), path);
}

// How the written file's bytes must relate to the source's bytes.
enum class Content {
    copied, // byte for byte the source
    copiedOptimized, // the source, then optimised in place
    rendered, // written anew
    renderedOptimized,
};

// FakeOptimizer appends these bytes to the file it is given, so a file that ends with them has
// been through the optimiser.
constexpr QByteArrayView optimizedMark = "OPTIMIZED";

// Points the runner at a program for the length of a test.
struct UseOptimizer
{
    // Overrides the executable the runner uses. The destructor clears the override, so one test's
    // fake optimiser never carries over to the next test.
    explicit UseOptimizer(const std::optional<QString> &path)
    {
        KVOptimizerRunner::setExecutablePathForTesting(path);
    }
    ~UseOptimizer() { KVOptimizerRunner::setExecutablePathForTesting(std::nullopt); }
};

} // namespace

TEST(KVImageProcessingOperation, CopiesOrRendersAndReportsAsTheSettingsAndTheOptimiserDecide)
{
    // "missing" points the runner at a path that is never created, and "failing" makes the fake
    // exit with code 3 after appending its mark.
    enum class Optimizer { present, missing, failing };
    struct Case
    {
        const char *name;
        const char *source;
        Switches switches;
        Optimizer optimizer;
        bool succeeds;
        const char *output;
        Content content;
        const char *iterations; // of the one optimiser call; null: no call
    };
    // Worked example: with serial number 7 and the name "trip", a rename gives "trip0007.JPG": the
    // serial is padded to four digits and the source's suffix keeps its case. With no name, the
    // same serial gives "0007.jpg". The cases show that only JPEG and PNG are handed to the
    // optimiser. GIF, BMP, TIFF and HEIC are copied unchanged, and a JPEG converted to PNG is
    // rendered but not optimised. A missing optimiser fails the photo, while an optimiser that
    // exits with 3 still counts as a success.
    const Case cases[] = {
        {"rename only", "IMG_1.JPG", {.rename = true, .renameName = QStringLiteral("trip")},
            Optimizer::present, true, "trip0007.JPG", Content::copied, nullptr},
        {"optimise only, GIF", "anim.gif", {.optimize = true}, Optimizer::present, true, "anim.gif",
            Content::copied, nullptr},
        {"optimise only, BMP", "scan.bmp", {.optimize = true}, Optimizer::present, true, "scan.bmp",
            Content::copied, nullptr},
        {"optimise only, TIFF", "print.tif", {.optimize = true}, Optimizer::present, true, "print.tif",
            Content::copied, nullptr},
        {"optimise only, HEIC", "phone.heic", {.optimize = true}, Optimizer::present, true, "phone.heic",
            Content::copied, nullptr},
        {"optimise only, JPEG", "a.jpg", {.optimize = true}, Optimizer::present, true, "a.jpg",
            Content::copiedOptimized, "10"},
        {"optimise only, PNG, fifth level", "a.png", {.optimize = true, .level = Level::fifth},
            Optimizer::present, true, "a.png", Content::copiedOptimized, "20"},
        {"optimise only, JPEG, optimiser missing", "a.jpg", {.optimize = true}, Optimizer::missing, false,
            "a.jpg", Content::copied, nullptr},
        {"optimise only, JPEG, optimiser exits with 3", "a.jpg", {.optimize = true, .level = Level::first},
            Optimizer::failing, true, "a.jpg", Content::copiedOptimized, "1"},
        {"metadata keeping every kind, with rename", "a.jpg", {.rename = true, .metadataKept = 7},
            Optimizer::present, true, "0007.jpg", Content::copied, nullptr},
        {"blank text watermark, with rename", "a.png",
            {.watermarks = {watermark(KVWatermarkType::text, QStringLiteral(" \n"))}, .rename = true},
            Optimizer::present, true, "0007.png", Content::copied, nullptr},
        {"metadata keeping every kind, alone", "a.jpg", {.metadataKept = 7}, Optimizer::present, true,
            "a.jpg", Content::rendered, nullptr},
        {"nothing on", "a.png", {}, Optimizer::present, true, "a.png", Content::rendered, nullptr},
        {"JPEG to PNG with optimise: not optimised", "a.jpg", {.optimize = true, .format = OutputType::PNG},
            Optimizer::present, true, "a.png", Content::rendered, nullptr},
        {"PNG with GPS dropped and optimise", "a.png",
            {.optimize = true, .level = Level::second, .metadataKept = 6}, Optimizer::present, true, "a.png",
            Content::renderedOptimized, "5"},
        {"JPEG with GPS dropped and optimise, optimiser missing", "a.jpg",
            {.optimize = true, .metadataKept = 6}, Optimizer::missing, false, "a.jpg", Content::rendered,
            nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sources;
        TempDir output;
        const QString source = writeSource(sources, QString::fromLatin1(c.source));
        const QByteArray original = testsupport::readFile(source);
        // The fake's exit code and appended bytes are set per case. The same fake object is
        // installed unless the case wants the optimiser missing.
        FakeOptimizer optimizer({.exitCode = c.optimizer == Optimizer::failing ? 3 : 0,
            .appendToFile = optimizedMark.toByteArray()});
        // The "none" path lies inside the output folder but is never created, so the exact listing
        // check below still holds.
        UseOptimizer use(c.optimizer == Optimizer::missing
                ? std::optional<QString>(output.file(QStringLiteral("none")))
                : optimizer.path());

        // Serial number 7 is the number a rename writes into the name.
        const auto reports = runOne(source, output.path(), settingsWith(c.switches), 7);
        EXPECT_EQ(reports->successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(reports->failures, c.succeeds ? 0 : 1);
        EXPECT_FALSE(reports->offMainThread);
        // Exactly one entry, even for failing cases: when the optimiser is missing, the copy or
        // rendering stays in place but the photo is reported as failed. No temporary file may
        // remain.
        ASSERT_EQ(filesIn(output.path()), QStringList {QString::fromLatin1(c.output)});
        const QString written = output.file(QString::fromLatin1(c.output));
        // The report says which file was written, or why the photo failed.
        ASSERT_EQ(reports->outcomes.size(), 1);
        const KVPhotoOutcome &outcome = reports->outcomes[0];
        EXPECT_EQ(outcome.sourcePath, source);
        EXPECT_EQ(outcome.succeeded, c.succeeds);
        // A failed photo reports no output path, even though a file stands in the output folder.
        EXPECT_EQ(outcome.outputPath, c.succeeds ? std::optional(written) : std::nullopt);
        EXPECT_EQ(outcome.reason.isEmpty(), c.succeeds) << outcome.reason.toStdString();
        const QByteArray bytes = testsupport::readFile(written);
        switch (c.content) {
        case Content::copied:
            EXPECT_EQ(bytes, original);
            break;
        case Content::copiedOptimized:
            // The optimiser worked on the output copy in place; the check at the end of the loop
            // shows the source is untouched.
            EXPECT_EQ(bytes, original + optimizedMark.toByteArray());
            break;
        case Content::rendered:
            EXPECT_NE(bytes, original);
            // Rendered output differs from the source but must still open as an image.
            EXPECT_TRUE(platform::ImageSource::open(written));
            break;
        case Content::renderedOptimized:
            EXPECT_TRUE(bytes.endsWith(optimizedMark.toByteArray()));
            // The file ends with the mark, but what comes before the mark is not the source, so it
            // was rendered and then optimised.
            EXPECT_NE(bytes, original + optimizedMark.toByteArray());
            break;
        }
        const QList<QStringList> calls = optimizer.calls();
        if (c.iterations) {
            ASSERT_EQ(calls.size(), 1);
            // The optimiser is called with "-i" and the iteration count for the chosen level as
            // its first two arguments. Its last argument is the written file, never the source.
            EXPECT_EQ(
                calls[0].mid(0, 2), (QStringList {QStringLiteral("-i"), QString::fromLatin1(c.iterations)}));
            EXPECT_EQ(calls[0].last(), written);
        } else {
            EXPECT_TRUE(calls.isEmpty());
        }
        // No case may alter the source file.
        EXPECT_EQ(testsupport::readFile(source), original);
    }
}

TEST(KVImageProcessingOperation, FailsOnceForSourcesItCannotReadOrPlacesItCannotWrite)
{
    TempDir sources;
    const QByteArray jpeg = fixtures::makeJpeg({.width = 300, .height = 200});
    // "Trip" plays the role of a folder the user added. The photo inside it sits two levels down,
    // in day1.
    const QString added = sources.file(QStringLiteral("Trip"));
    QDir().mkpath(added);
    const QString inAddedFolder = sources.write(QStringLiteral("Trip/day1/x.jpg"), jpeg);
    struct Case
    {
        const char *name;
        QString source;
        std::shared_ptr<const KVBatchSettings> settings;
        QStringList outputBefore; // files standing in the output folder beforehand
    };
    // These settings make the operation render rather than copy, so unreadable sources reach the
    // decoding step.
    const auto dropGps = settingsWith({.metadataKept = 6});
    const Case cases[] = {
        {"missing source", sources.file(QStringLiteral("gone.jpg")), dropGps, {}},
        {"text named like a photo", sources.write(QStringLiteral("note.jpg"), "not a photo\n"), dropGps, {}},
        {"empty file", sources.write(QStringLiteral("empty.png"), {}), dropGps, {}},
        {"a folder", added, dropGps, {}},
        {"JPEG cut in half", sources.write(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2)), dropGps,
            {}},
        {"no settings", sources.write(QStringLiteral("fine.jpg"), jpeg), nullptr, {}},
        {"a file stands where the output sub-folder goes", inAddedFolder,
            settingsWith({.rename = true, .rootFolders = {{added, QStringLiteral("/elsewhere/Trip")}}}),
            {QStringLiteral("Trip")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir output;
        for (const QString &name : c.outputBefore)
            output.write(name, "in the way");
        // runOne is called without a serial number, so every case uses the default of 0.
        const auto reports = runOne(c.source, output.path(), c.settings);
        EXPECT_EQ(reports->failures, 1);
        EXPECT_EQ(reports->successes, 0);
        ASSERT_EQ(reports->outcomes.size(), 1);
        EXPECT_EQ(reports->outcomes[0].sourcePath, c.source);
        EXPECT_FALSE(reports->outcomes[0].outputPath);
        EXPECT_FALSE(reports->outcomes[0].reason.isEmpty());
        // The output folder ends exactly as it started, so a failure leaves no partial or
        // temporary file behind.
        EXPECT_EQ(filesIn(output.path()), c.outputBefore);
    }
}

// A photo that cannot be written says which folder refused it and why, whether it is copied or
// rendered.
TEST(KVImageProcessingOperation, AnOutputFolderThatTakesNoFilesIsNamedWithTheReason)
{
    TempDir sources;
    const QString jpeg = writeSource(sources, QStringLiteral("b.jpg"));
    TempDir output;
    // This folder is never created, so any attempt to create a file in it fails with the system's
    // "No such file or directory".
    const QString gone = output.file(QStringLiteral("removed meanwhile"));
    // A rename copies the photo and a PNG conversion renders it. Both ways must end the reason
    // with the same folder and system message.
    for (const Switches &switches : {Switches {.rename = true}, Switches {.format = OutputType::PNG}}) {
        auto reports = std::make_shared<Reports>();
        auto operation = makeOperation(jpeg, gone, settingsWith(switches), reports);
        runAll({operation});
        EXPECT_EQ(reports->failures, 1);
        ASSERT_EQ(reports->outcomes.size(), 1);
        const QString reason = reports->outcomes[0].reason;
        EXPECT_TRUE(reason.endsWith(
            QStringLiteral("cannot create a file in %1: No such file or directory").arg(gone)))
            << reason.toStdString();
    }
}

// A disk that fills up is named alike whether the photo is copied or rendered; a copy that fails
// for another reason still says where it was going and why.
TEST(KVImageProcessingOperation, AFullDiskIsNamedAlikeWhetherThePhotoIsCopiedOrRendered)
{
    TempDir sources;
    // Noise does not compress: every file is far larger than 64 KiB.
    const auto noise = [] { return vips::VImage::gaussnoise(400, 400).cast(VIPS_FORMAT_UCHAR); };
    // Three noise bands joined together give a 400 × 400 RGB image of random bytes, which neither
    // JPEG nor GIF can shrink below the limits used here.
    const vips::VImage photo = noise().bandjoin({noise(), noise()});
    const QString jpeg = fixtures::write(photo, sources.file(QStringLiteral("noise.jpg")), "[Q=95]");
    const QString gif = fixtures::write(photo, sources.file(QStringLiteral("noise.gif")));
    struct Case
    {
        const char *name;
        QString source;
        Switches switches;
        const char *output;
        bool copied;
    };
    const Case cases[] = {
        {"rename only", jpeg, {.rename = true, .renameName = QStringLiteral("trip")}, "trip0000.jpg", true},
        {"optimise on a type the optimiser does not take", gif, {.optimize = true}, "noise.gif", true},
        {"converted", jpeg, {.format = OutputType::PNG}, "noise.png", false},
    };
    // 64 KiB is smaller than any of the three outputs, so every write hits the limit.
    constexpr qint64 room = 64 * 1024;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir output;
        // Each call runs a fresh operation into the same empty folder and checks that the failure
        // left nothing behind.
        const auto reason = [&] {
            const auto reports = runOne(c.source, output.path(), settingsWith(c.switches));
            EXPECT_EQ(filesIn(output.path()), QStringList());
            EXPECT_EQ(reports->failures, 1);
            return reports->outcomes.value(0).reason;
        };
        {
            // The simulated full disk lasts only for this block. A copy and a render must give the
            // same reason.
            testsupport::FullDiskAt disk(room);
            EXPECT_EQ(reason(), QStringLiteral("the disk holding the output folder is full"));
        }
        // The per-file size limit lasts to the end of the loop body. A copy names its destination
        // along with the system's message, while a render gives a fixed reason. With serial 0 and
        // the name "trip", the copy's destination is "trip0000.jpg".
        testsupport::FileSizeLimit limit(room);
        EXPECT_EQ(reason(),
            c.copied ? QStringLiteral("the file cannot be copied to %1: File too large")
                           .arg(output.file(QString::fromLatin1(c.output)))
                     : QStringLiteral("the output file cannot be written"));
    }
}

TEST(KVImageProcessingOperation, ReportsLaterOnTheMainThreadNeverInsideTheCallThatRunsIt)
{
    TempDir sources;
    TempDir output;
    const QString source = writeSource(sources, QStringLiteral("a.jpg"));
    auto reports = std::make_shared<Reports>();
    auto operation = makeOperation(source, output.path(), settingsWith({.rename = true}), reports);
    // main() is called directly on the test thread. The report is posted rather than called
    // inline, so the count is still 0 when main() returns.
    operation->main();
    EXPECT_EQ(reports->total(), 0);
    deliverReports();
    EXPECT_EQ(reports->successes, 1);
    EXPECT_FALSE(reports->offMainThread);
}

TEST(KVImageProcessingOperation, ReportsNothingWhenCancelledAtAnyCancellationPoint)
{
    TempDir sources;
    const QString png = writeSource(sources, QStringLiteral("a.png"));
    const QString jpeg = writeSource(sources, QStringLiteral("b.jpg"));
    FakeOptimizer optimizer;
    UseOptimizer use(optimizer.path());
    struct Case
    {
        const char *name;
        QString source;
        Switches switches;
    };
    const Case cases[] = {
        {"copy, then optimise", jpeg, {.rename = true, .optimize = true}},
        {"render with watermarks and a resize, then optimise", png,
            {.watermarks = {watermark(KVWatermarkType::datestamp),
                 watermark(KVWatermarkType::text, QStringLiteral("©"))},
                .optimize = true,
                .resizeWidth = 20}},
        {"render as TIFF", jpeg, {.format = OutputType::TIFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes its own road through the operation: a copy followed by optimising, a
        // render with marks and a resize followed by optimising, or a plain render.
        const auto settings = settingsWith(c.switches);
        // An undisturbed run passes every cancellation point of its road and succeeds.
        int points = 0;
        {
            TempDir output;
            auto reports = std::make_shared<Reports>();
            auto operation = makeOperation(c.source, output.path(), settings, reports);
            // The observer keeps the last point number it sees. The loop below assumes the points
            // are numbered from 1 up to that last number.
            operation->setCancellationPointObserverForTesting([&points](int point) { points = point; });
            runAll({operation});
            ASSERT_EQ(reports->successes, 1);
        }
        // Every road must pass at least three points, or the loop below would test almost nothing.
        ASSERT_GE(points, 3);
        for (int cancelAt = 1; cancelAt <= points; ++cancelAt) {
            SCOPED_TRACE(cancelAt);
            TempDir output;
            auto reports = std::make_shared<Reports>();
            auto operation = makeOperation(c.source, output.path(), settings, reports);
            KVImageProcessingOperation *raw = operation.get();
            // Calls cancel from inside the observer, so the operation is cancelled exactly as it
            // reaches point `cancelAt`.
            operation->setCancellationPointObserverForTesting([raw, cancelAt](int point) {
                if (point == cancelAt)
                    raw->cancel();
            });
            runAll({operation});
            // Whichever point the cancel comes at, neither callback may run.
            EXPECT_EQ(reports->total(), 0);
        }
    }

    // Cancelled before it starts: nothing is written and nothing reported.
    TempDir output;
    auto reports = std::make_shared<Reports>();
    auto operation = makeOperation(jpeg, output.path(), settingsWith({.rename = true}), reports);
    // cancel() is called before the operation is queued, so main() must see the flag at its start.
    operation->cancel();
    runAll({operation});
    EXPECT_EQ(reports->total(), 0);
    EXPECT_TRUE(filesIn(output.path()).isEmpty());
}

TEST(KVImageProcessingOperation, CancellingTheBatchTerminatesARunningOptimiserAndReportsNothing)
{
    TempDir sources;
    const QString jpeg = writeSource(sources, QStringLiteral("a.jpg"));
    for (const Switches &switches :
        {Switches {.rename = true, .optimize = true}, Switches {.optimize = true, .metadataKept = 3}}) {
        // The fake runs for 30 seconds, so the run can only end within the 5-second check below if
        // the fake is terminated.
        FakeOptimizer optimizer({.seconds = 30});
        UseOptimizer use(optimizer.path());
        TempDir output;
        auto reports = std::make_shared<Reports>();
        auto operation = makeOperation(jpeg, output.path(), settingsWith(switches), reports);
        platform::OperationQueue queue(5);
        queue.addOperation(operation);
        // Waits up to 20 seconds for the fake to record its call, so the cancel happens while the
        // optimiser is running.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !optimizer.calls().isEmpty(); }, 20000));
        QElapsedTimer timer;
        timer.start();
        queue.cancelAllOperations();
        queue.waitUntilAllOperationsAreFinished();
        // Cancelling must stop the process rather than wait for it: 5 seconds is far less than the
        // fake's 30.
        EXPECT_LT(timer.elapsed(), 5000);
        deliverReports();
        EXPECT_EQ(reports->total(), 0);
        // Exactly one termination, waited for because the fake may record it after the queue has
        // drained.
        EXPECT_TRUE(testsupport::waitUntil([&] { return optimizer.terminations() == 1; }));
        ASSERT_TRUE(operation->optimizationProcess());
        // The operation keeps its process handle after the cancel, and that process has exited.
        EXPECT_EQ(operation->optimizationProcess()->state(), platform::ChildProcess::State::exited);
    }
}

TEST(KVImageProcessingOperation, PlacesMarksOnTheUprightPhotoAndWritesTheStoredLayoutWithItsOrientation)
{
    // Stored 80 x 40, left half red, right half blue, tagged 6 (turn a quarter clockwise to view):
    // upright it is 40 x 80, red on top. Resized to 20 wide upright, with a green 8 x 8 mark in the
    // upright top-left corner.
    TempDir sources;
    // Two 40 × 40 squares side by side give the stored 80 × 40 image, red on the left.
    const vips::VImage halves = fixtures::uniform(40, 40, {255, 0, 0})
                                    .join(fixtures::uniform(40, 40, {0, 0, 255}), VIPS_DIRECTION_HORIZONTAL);
    const QString source = fixtures::write(halves, sources.file(QStringLiteral("turned.jpg")), "[Q=95]");
    // Tags the stored image with orientation 6 and no other properties.
    fixtures::writeExif(source, {}, 6);
    QByteArray green;
    // Encodes an 8 × 8 green square as PNG bytes in memory, to be stored in the mark as its image
    // data.
    QBuffer buffer(&green);
    buffer.open(QIODevice::WriteOnly);
    QImage square(8, 8, QImage::Format_RGB32);
    square.fill(Qt::green);
    square.save(&buffer, "PNG");
    auto mark = watermark(KVWatermarkType::image);
    mark->setImageData(green);
    mark->setImageWidth(8);
    mark->setImageHeight(8);
    mark->setOpacity(1);
    // Relative position (0, 0) with full opacity places an exact green square in the upright
    // top-left corner.
    mark->setRelativePosition(QPointF(0, 0));

    enum Colour { red, blue, greenMark };
    struct Probe
    {
        int x;
        int y;
        Colour colour;
    };
    struct Case
    {
        const char *name;
        std::optional<OutputType> format;
        const char *output;
        QSize size;
        int orientation;
        QList<Probe> probes;
    };
    // Worked sizes: upright, the photo is 40 × 80, and resizing to 20 wide gives 20 × 40, stored
    // as 40 × 20 when the orientation tag is kept. In the JPEG and TIFF cases, the stored probe
    // (2, 17) is the upright top-left corner, so it must be green.
    const Case cases[] = {
        // JPEG keeps the stored layout (40 x 20, red left) and the tag; the upright top-left corner
        // is the stored bottom-left one.
        {"JPEG", std::nullopt, "turned.jpg", {40, 20}, 6,
            {{2, 2, red}, {37, 2, blue}, {37, 17, blue}, {2, 17, greenMark}}},
        {"TIFF", OutputType::TIFF, "turned.tiff", {40, 20}, 6,
            {{2, 2, red}, {37, 2, blue}, {37, 17, blue}, {2, 17, greenMark}}},
        // The types that carry no orientation are written upright with orientation 1.
        {"PNG", OutputType::PNG, "turned.png", {20, 40}, 1,
            {{2, 2, greenMark}, {17, 2, red}, {17, 37, blue}}},
        {"GIF", OutputType::GIF, "turned.gif", {20, 40}, 1,
            {{2, 2, greenMark}, {17, 2, red}, {17, 37, blue}}},
        {"BMP", OutputType::BMP, "turned.bmp", {20, 40}, 1,
            {{2, 2, greenMark}, {17, 2, red}, {17, 37, blue}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir output;
        const auto reports = runOne(source, output.path(),
            settingsWith({.watermarks = {mark}, .format = c.format, .metadataKept = 6, .resizeWidth = 20}));
        ASSERT_EQ(reports->successes, 1);
        const QString written = output.file(QString::fromLatin1(c.output));
        const auto opened = platform::ImageSource::open(written);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->info().size, c.size);
        // A file with no orientation counts as 1, so the upright types pass whether they write the
        // tag or not.
        EXPECT_EQ(platform::ImageProperties::readFromFile(written).orientation.value_or(1), c.orientation);
        const platform::Image image = opened->image().value();
        for (const Probe &probe : c.probes) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(probe.x).arg(probe.y).toStdString());
            const std::vector<double> pixel = fixtures::pixel(image, probe.x, probe.y);
            // Each channel must be above 160 exactly when the probe expects that colour, so a
            // probe that hits a mix of the mark and the photo fails.
            EXPECT_EQ(pixel[0] > 160, probe.colour == red);
            EXPECT_EQ(pixel[1] > 160, probe.colour == greenMark);
            EXPECT_EQ(pixel[2] > 160, probe.colour == blue);
        }
    }
}

TEST(KVImageProcessingOperation, ChoosesTheJpegQualityFromTheSourceOrTheUser)
{
    TempDir sources;
    const QString jpeg = sources.write(QStringLiteral("q63.jpg"), fixtures::makeJpeg({.quality = 63}));
    const QString png = writeSource(sources, QStringLiteral("p.png"));
    struct Case
    {
        const char *name;
        QString source;
        Switches switches;
        const char *output;
        double quality;
    };
    // A JPEG source keeps its estimated 63 unless the user's quality is chosen, including when the
    // format switch is off. A PNG has no JPEG quality to keep, so a conversion that keeps the
    // original quality gets 80.
    const Case cases[] = {
        {"JPEG, original kept", jpeg, {.format = OutputType::JPEG}, "q63.jpg", 63},
        {"JPEG, format off", jpeg, {.metadataKept = 3}, "q63.jpg", 63},
        {"JPEG, the user's 57", jpeg,
            {.format = OutputType::JPEG, .keepOriginalQuality = false, .quality = 57}, "q63.jpg", 57},
        {"PNG to JPEG, original kept", png, {.format = OutputType::JPEG}, "p.jpg", 80},
        {"PNG to JPEG, the user's 50", png,
            {.format = OutputType::JPEG, .keepOriginalQuality = false, .quality = 50}, "p.jpg", 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir output;
        auto reports = std::make_shared<Reports>();
        auto operation = makeOperation(c.source, output.path(), settingsWith(c.switches), reports);
        runAll({operation});
        ASSERT_EQ(reports->successes, 1);
        // jpegQuality() holds a fraction, so 0.63 × 100 is compared with 63.
        EXPECT_DOUBLE_EQ(operation->jpegQuality() * 100, c.quality);
        // The estimate read back from the written file must match exactly, which shows the chosen
        // quality was the one used for encoding.
        EXPECT_EQ(KVJpegTools::estimateJpegQuality(output.file(QString::fromLatin1(c.output))), c.quality);
    }
}

TEST(KVImageProcessingOperation, ABatchOnFiveWorkersWritesEveryPhotoToItsOwnOutput)
{
    // An added folder with two days, same names in different types, and loose photos beside it.
    TempDir sources;
    const QString added = sources.file(QStringLiteral("Trip"));
    QStringList paths;
    // Clashing names once everything becomes JPEG: day1 has a.jpg and a.png, and loose.jpg sits
    // beside loose.png. One of each pair must take the " 2" name.
    for (const char *name :
        {"Trip/day1/a.jpg", "Trip/day1/a.png", "Trip/day1/b.jpg", "Trip/day2/a.jpg", "Trip/day2/c.png",
            "Trip/day2/d.gif", "Trip/e.jpg", "loose.jpg", "loose.png", "other.tif", "x.bmp", "y.jpg"}) {
        QDir().mkpath(sources.file(QString::fromLatin1(name)).section(u'/', 0, -2));
        paths.append(writeSource(sources, QString::fromLatin1(name)));
    }
    TempDir output;
    UseOptimizer use(fixtures::optimizerProgram());
    // Every photo is converted to JPEG and optimised at the first level. The root folder entry
    // rebuilds the added folder's tree under output/Trip, while loose photos go to the top of the
    // output folder.
    const auto settings = settingsWith({.optimize = true,
        .level = Level::first,
        .format = OutputType::JPEG,
        .rootFolders = {{added, output.file(QStringLiteral("Trip"))}}});
    auto reservations = std::make_shared<KVOutputReservations>();
    auto reports = std::make_shared<Reports>();
    QList<std::shared_ptr<KVImageProcessingOperation>> operations;
    for (qsizetype i = 0; i < paths.size(); ++i)
        operations.append(makeOperation(paths[i], output.path(), settings, reports, i, reservations));
    runAll(operations, 5);

    EXPECT_EQ(reports->successes, paths.size());
    EXPECT_EQ(reports->failures, 0);
    EXPECT_FALSE(reports->offMainThread);
    QStringList written;
    for (const auto &operation : operations)
        written.append(operation->outputPath().value_or(QString()));
    // Sorting makes the check independent of which photo of a pair took the plain name.
    written.sort();
    const QString out = output.path();
    EXPECT_EQ(written,
        (QStringList {out + "/Trip/day1/a 2.jpg", out + "/Trip/day1/a.jpg", out + "/Trip/day1/b.jpg",
            out + "/Trip/day2/a.jpg", out + "/Trip/day2/c.jpg", out + "/Trip/day2/d.jpg", out + "/Trip/e.jpg",
            out + "/loose 2.jpg", out + "/loose.jpg", out + "/other.jpg", out + "/x.jpg", out + "/y.jpg"}));
    for (const QString &path : written) {
        const auto opened = platform::ImageSource::open(path);
        ASSERT_TRUE(opened) << path.toStdString();
        EXPECT_EQ(opened->info().typeIdentifier, QLatin1String(platform::FileTypes::jpeg));
        EXPECT_TRUE(opened->image()->copiedToMemory()) << path.toStdString();
    }
    // The reservations record one output path per photo.
    EXPECT_EQ(QStringList(reservations->outputPaths()).size(), paths.size());
    // Nothing else was left in the output: no temporary files.
    EXPECT_EQ(
        filesIn(out), (QStringList {"Trip", "loose 2.jpg", "loose.jpg", "other.jpg", "x.jpg", "y.jpg"}));
}

TEST(KVImageProcessingOperation, AFileAnotherProgramWritesAtTheReservedNameIsNeverReplaced)
{
    TempDir sources;
    const QString jpeg = writeSource(sources, QStringLiteral("b.jpg"));
    struct Case
    {
        const char *name;
        Switches switches;
        const char *expectedName;
    };
    const Case cases[] = {
        {"copied", {.rename = true, .renameName = QStringLiteral("copy")}, "copy0000 2.jpg"},
        {"rendered", {.format = OutputType::PNG}, "b 2.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir output;
        auto reports = std::make_shared<Reports>();
        auto reservations = std::make_shared<KVOutputReservations>();
        auto operation =
            makeOperation(jpeg, output.path(), settingsWith(c.switches), reports, 0, reservations);
        // Another batch writes its file at the reserved name before this one can place its own.
        KVImageProcessingOperation *raw = operation.get();
        QString takenPath;
        // At the first cancellation point after a name has been reserved, the observer creates
        // that exact file itself. NewOnly makes the open fail if the file already exists.
        operation->setCancellationPointObserverForTesting([raw, &takenPath](int) {
            if (takenPath.isEmpty() && raw->outputPath()) {
                takenPath = *raw->outputPath();
                QFile racer(takenPath);
                ASSERT_TRUE(racer.open(QIODevice::NewOnly));
                racer.write("another batch's photo");
            }
        });
        runAll({operation});
        ASSERT_FALSE(takenPath.isEmpty());
        EXPECT_EQ(reports->successes, 1);
        // The operation never replaced the other program's bytes.
        EXPECT_EQ(testsupport::readFile(takenPath), "another batch's photo");
        const QString placed = QDir(output.path()).filePath(QString::fromUtf8(c.expectedName));
        // The operation moved on to the next free name and reports that name as its output.
        EXPECT_EQ(operation->outputPath(), placed);
        EXPECT_TRUE(platform::ImageSource::open(placed).has_value());
        // The other program's file is not the batch's: stopping the batch leaves it alone.
        EXPECT_EQ(reservations->outputPaths(), QStringList {placed});
        // Removing the batch's created items deletes the placed photo and leaves the other
        // program's file in place.
        reservations->removeCreatedItems();
        EXPECT_EQ(testsupport::readFile(takenPath), "another batch's photo");
        EXPECT_FALSE(QFile::exists(placed));
    }
}

// Which photo gets a shared name depends on the order the photos were given, never on which one
// is processed faster; a photo that fails after taking its name gives it up.
TEST(KVImageProcessingOperation, NamesFollowTheOrderOfThePhotosWhateverFinishesFirst)
{
    TempDir sources;
    // The PNG takes far longer to decode than the JPEG of the same name.
    const QString slow =
        fixtures::write(fixtures::photoLike(3000, 2000, 3), sources.file(QStringLiteral("a.png")));
    const QString fast = writeSource(sources, QStringLiteral("a.jpg"));
    const QByteArray jpeg = fixtures::makeJpeg({.width = 256, .height = 256});
    const QString cut = sources.write(QStringLiteral("b.jpg"), jpeg.left(jpeg.size() / 2));
    const QString after = writeSource(sources, QStringLiteral("b.gif"));
    const auto settings = settingsWith({.format = OutputType::JPEG});
    for (const QStringList &order :
        {QStringList {slow, fast, cut, after}, QStringList {fast, slow, cut, after}}) {
        SCOPED_TRACE(order.join(u' ').toStdString());
        TempDir output;
        auto reservations = std::make_shared<KVOutputReservations>();
        // Turns begin at serial 10 and cover order.size() photos, which matches the serials 10 + i
        // given below.
        reservations->turns().start(10, order.size());
        auto reports = std::make_shared<Reports>();
        QList<std::shared_ptr<KVImageProcessingOperation>> operations;
        for (qsizetype i = 0; i < order.size(); ++i)
            operations.append(
                makeOperation(order[i], output.path(), settings, reports, 10 + i, reservations));
        // Width 4 lets all four photos run at once, so finishing order is free to differ from list
        // order.
        runAll(operations, 4);
        EXPECT_EQ(reports->successes, 3);
        // The first photo in the list gets the plain name in both orders, however slowly it
        // decodes.
        EXPECT_EQ(operations[0]->outputPath(), output.file(QStringLiteral("a.jpg")));
        EXPECT_EQ(operations[1]->outputPath(), output.file(QStringLiteral("a 2.jpg")));
        // The damaged photo took "b.jpg" in its turn and gave it up; the photo after it keeps
        // the name its turn gave it.
        EXPECT_EQ(operations[3]->outputPath(), output.file(QStringLiteral("b 2.jpg")));
        // Three names stay reserved, and the one the damaged photo gave up is not among them.
        EXPECT_EQ(reservations->outputPaths().size(), 3);
        EXPECT_FALSE(reservations->outputPaths().contains(output.file(QStringLiteral("b.jpg"))));
    }
}

// A photo whose name is not UTF-8, in an added folder whose name is not either, and one handed in
// by name: both are taken in, processed and written under names that keep their bytes, whether
// the file is written anew or copied and handed to the optimiser.
TEST(KVImageProcessingOperation, PhotosWhoseNamesAreNotUtf8AreWrittenUnderTheirOwnBytes)
{
    TempDir sources;
    const QByteArray root = QFile::encodeName(sources.path());
    // Moves the written photos to paths given as raw bytes, one inside a new folder and one loose,
    // so their names are not valid UTF-8.
    ASSERT_TRUE(testsupport::moveToNativePath(
        writeSource(sources, QStringLiteral("a.jpg")), root + "/caf\xE9/\xE9t\xE9 1.jpg"));
    ASSERT_TRUE(
        testsupport::moveToNativePath(writeSource(sources, QStringLiteral("b.png")), root + "/\xFF.png"));
    // The folder is handed in as an added folder and the loose file by name. Intake must accept
    // one photo from each and record the folder as a root.
    const KVFileIntakeResult intake =
        KVFileIntake::takeIn({platform::NativePaths::fromNative(root + "/caf\xE9"),
            platform::NativePaths::fromNative(root + "/\xFF.png")});
    ASSERT_EQ(intake.acceptedPaths.size(), 2);

    struct Case
    {
        const char *name;
        Switches switches;
        QByteArray inFolder;
        QByteArray loose;
    };
    // Rendering to JPEG changes the loose file's suffix to .jpg, while copying keeps .png. In both
    // cases the name's other bytes must be kept.
    const Case cases[] = {
        {"rendered", {.format = OutputType::JPEG}, "\xE9t\xE9 1.jpg", "\xFF.jpg"},
        {"copied and optimised", {.optimize = true, .level = Level::first}, "\xE9t\xE9 1.jpg", "\xFF.png"},
    };
    UseOptimizer use(fixtures::optimizerProgram());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir output;
        Switches switches = c.switches;
        switches.rootFolders = intake.rootFolders;
        // Maps each recorded root folder into this output folder before the settings are built.
        KVOutputFolder::assignRootFolders(switches.rootFolders, output.path());
        const auto settings = settingsWith(switches);
        auto reports = std::make_shared<Reports>();
        auto reservations = std::make_shared<KVOutputReservations>();
        runAll({makeOperation(intake.acceptedPaths[0], output.path(), settings, reports, 0, reservations),
            makeOperation(intake.acceptedPaths[1], output.path(), settings, reports, 1, reservations)});

        EXPECT_EQ(reports->successes, 2);
        const QByteArray out = QFile::encodeName(output.path());
        // The output's top level must hold the folder under its own bytes and the loose photo, and
        // nothing else.
        EXPECT_EQ(testsupport::nativeNamesIn(out), (QList<QByteArray> {"caf\xE9", c.loose}));
        EXPECT_TRUE(testsupport::nativeNamesIn(out + "/caf\xE9").contains(c.inFolder));
        // Every path the batch recorded must open as an image.
        for (const QString &written : reservations->outputPaths())
            EXPECT_TRUE(platform::ImageSource::open(written).has_value());
    }
}

// A photo is never reported done without an image mark it was given: a mark that cannot be drawn
// fails the photo with the reason and writes nothing. A mark without a stored size is drawn at
// its picture's own size, and a picture one pixel thin still draws its line.
TEST(KVImageProcessingOperation, APhotoIsNeverDoneWithoutItsImageMark)
{
    TempDir dir;
    const QString photo =
        fixtures::write(fixtures::uniform(64, 48, {128, 128, 128}), dir.file(QStringLiteral("p.png")));
    const QString red =
        fixtures::write(fixtures::uniform(20, 10, {255, 0, 0}), dir.file(QStringLiteral("red.png")));
    const QString line =
        fixtures::write(fixtures::uniform(1, 2000, {255, 0, 0}), dir.file(QStringLiteral("line.png")));
    const QString wideLine =
        fixtures::write(fixtures::uniform(2000, 1, {255, 0, 0}), dir.file(QStringLiteral("wide.png")));
    const QByteArray cutShort = fixtures::pngCutShort({64, 48});
    // Builds an opaque image mark at the top-left, from a file path or from stored bytes, with or
    // without a stored size.
    const auto mark = [](std::optional<QString> path, std::optional<QByteArray> data,
                          std::optional<double> width, std::optional<double> height) {
        auto image = watermark(KVWatermarkType::image);
        image->setImagePath(path);
        image->setImageData(data);
        image->setImageWidth(width);
        image->setImageHeight(height);
        image->setOpacity(1);
        image->setRelativePosition(QPointF(0, 0));
        return image;
    };
    // Switches the mark to size by proportion: half the photo's width, with its own proportions
    // not constrained.
    const auto halfTheWidth = [](std::shared_ptr<KVWatermark> image) {
        image->setConstrainsImageProportions(false);
        image->setAdjustsSizeProportionallyToImage(true);
        image->setIsProportionalToWidth(true);
        image->setSizeProportion(0.5);
        return image;
    };
    const struct
    {
        const char *name;
        std::shared_ptr<KVWatermark> mark;
        /// A word of the reason; none when the photo is done.
        const char *reason;
        /// Where the mark ends at the top row: its last red pixel.
        int lastMarked;
    } cases[] = {
        {"picture gone", mark(dir.file(QStringLiteral("gone.png")), {}, 20, 10), "is missing", 0},
        {"picture cut short", mark(dir.write(QStringLiteral("cut.png"), cutShort), {}, 20, 10), "cut short",
            0},
        {"stored copy cut short", mark({}, cutShort, 20, 10), "cut short", 0},
        {"picture beyond the limit",
            mark(dir.write(QStringLiteral("huge.png"), fixtures::pngHeaderOnly({60000, 60000})), {}, 20, 10),
            "60000 × 60000", 0},
        {"a mark of absurd size", mark(red, {}, 100000, 100000), "200000 × 100000 pixels on this photo", 0},
        {"stored size", mark(red, {}, 10, 5), nullptr, 9},
        {"no stored size", mark(red, {}, {}, {}), nullptr, 19},
        {"one pixel thin", mark(line, {}, 1, 40), nullptr, 0},
        {"one pixel thin, half the photo's width", halfTheWidth(mark(wideLine, {}, 2000, 1)), nullptr, 31},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir output;
        auto reports = std::make_shared<Reports>();
        const auto operation = makeOperation(
            photo, output.path(), settingsWith({.watermarks = {c.mark}, .format = OutputType::PNG}), reports);
        runAll({operation});
        if (c.reason) {
            EXPECT_EQ(reports->failures, 1);
            ASSERT_EQ(reports->outcomes.size(), 1);
            const QString reason = reports->outcomes[0].reason;
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
            // A mark that cannot be drawn fails the whole photo and writes nothing at all.
            EXPECT_TRUE(filesIn(output.path()).isEmpty());
            continue;
        }
        ASSERT_EQ(reports->successes, 1);
        const platform::Image written =
            platform::ImageSource::open(output.file(QStringLiteral("p.png")))->image().value();
        // The last marked pixel is pure red and the next one is still the photo's grey, which pins
        // the mark's exact width.
        EXPECT_EQ(fixtures::pixel(written, c.lastMarked, 0), (std::vector<double> {255, 0, 0}));
        EXPECT_EQ(fixtures::pixel(written, c.lastMarked + 1, 0), (std::vector<double> {128, 128, 128}));
    }
}

// A phone's photo carries its Display P3 profile into every output, byte for byte, also when it
// was held in memory for its marks after its file was read.
TEST(KVImageProcessingOperation, EveryOutputCarriesTheProfileOfAHeicPhoto)
{
    TempDir sources;
    const QByteArray profile = fixtures::displayP3Profile();
    const QString source = sources.file(QStringLiteral("IMG_0001.HEIC"));
    // The test is skipped rather than failed when no HEVC encoder is present to make the fixture.
    if (!fixtures::writeHeic(fixtures::photoLike(96, 64, 3), source, {.iccProfile = profile}))
        GTEST_SKIP() << "no HEVC encoder";
    const struct
    {
        OutputType format;
        const char *output;
    } outputs[] = {
        {OutputType::JPEG, "IMG_0001.jpg"},
        {OutputType::PNG, "IMG_0001.png"},
        {OutputType::TIFF, "IMG_0001.tiff"},
    };
    for (const auto &o : outputs) {
        // Marks and a resize make the operation hold the decoded photo in memory. The profile must
        // survive that path too.
        for (const bool marked : {false, true}) {
            SCOPED_TRACE(std::string(o.output) + (marked ? ", marked and resized" : ""));
            Switches switches;
            switches.format = o.format;
            if (marked) {
                switches.watermarks = {watermark(KVWatermarkType::text, QStringLiteral("Korvane"))};
                switches.resizeWidth = 48;
            }
            TempDir output;
            ASSERT_EQ(runOne(source, output.path(), settingsWith(switches))->successes, 1);
            const auto written = platform::ImageSource::open(output.file(QString::fromLatin1(o.output)));
            ASSERT_TRUE(written);
            // The output's profile must equal the source profile byte for byte.
            EXPECT_EQ(written->info().format.iccProfile, profile);
        }
    }
}

// A logo's colour profile describes the logo: its colours are brought into the photo's colour
// space, and the photo keeps its own profile, or none.
TEST(KVImageProcessingOperation, AnImageMarkBringsItsColoursButNotItsProfile)
{
    TempDir dir;
    const QByteArray p3 = fixtures::displayP3Profile();
    const QByteArray srgb = fixtures::srgbProfile();
    const std::vector<double> logoColour {100, 170, 120};
    // A uniform logo tagged with the P3 profile, so its stored values differ from the sRGB values
    // of the same colour.
    const vips::VImage logo = fixtures::withProfile(fixtures::uniform(16, 16, logoColour), p3);
    const QString pngLogo = fixtures::write(logo, dir.file(QStringLiteral("logo.png")));
    const QString heicLogo = dir.file(QStringLiteral("logo.heic"));
    // heicWritten is false when there is no HEVC encoder. That case is then skipped below.
    const bool heicWritten = fixtures::writeHeic(logo, heicLogo, {.iccProfile = p3, .quality = 95});
    const vips::VImage grey = fixtures::uniform(64, 48, {128, 128, 128});
    const QString untagged = fixtures::write(grey, dir.file(QStringLiteral("untagged.jpg")), "[Q=95]");
    const QString srgbPhoto =
        fixtures::write(fixtures::withProfile(grey, srgb), dir.file(QStringLiteral("tagged.jpg")), "[Q=95]");
    const struct
    {
        const char *name;
        QString photo;
        QString logo;
        QByteArray outputProfile;
    } cases[] = {
        {"PNG logo, photo without a profile", untagged, pngLogo, {}},
        {"HEIC logo, photo without a profile", untagged, heicLogo, {}},
        {"PNG logo, photo in sRGB", srgbPhoto, pngLogo, srgb},
    };
    // One expected colour for all cases: the logo's P3 colour converted to sRGB, whether or not
    // the photo has a profile.
    const std::vector<double> expected = fixtures::convertedColour(logoColour, p3, srgb);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.logo == heicLogo && !heicWritten)
            continue; // no HEVC encoder
        auto mark = watermark(KVWatermarkType::image);
        mark->setImageData(testsupport::readFile(c.logo));
        mark->setImageWidth(16);
        mark->setImageHeight(16);
        mark->setOpacity(1);
        mark->setRelativePosition(QPointF(0, 0));
        TempDir output;
        ASSERT_EQ(runOne(c.photo, output.path(), settingsWith({.watermarks = {mark}}))->successes, 1);
        // No format is set, so the output keeps the photo's own file name.
        const auto written =
            platform::ImageSource::open(output.file(platform::Files::lastPathComponent(c.photo)));
        ASSERT_TRUE(written);
        // The photo keeps its own profile, or none, and never takes the logo's.
        EXPECT_EQ(written->info().format.iccProfile, c.outputProfile);
        const std::vector<double> pixel = fixtures::pixel(*written->image(), 8, 8);
        // A tolerance of 6 per band allows for the loss of encoding JPEG at quality 95.
        for (size_t band = 0; band < 3; ++band)
            EXPECT_NEAR(pixel[band], expected[band], 6) << "band " << band;
    }
}
