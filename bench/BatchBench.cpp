// Runs a batch end to end on the processing operations, five at a time, and prints how long it took.
// Usage: bench_batch [photo-folder [output-folder]]
// Without a folder, 20 photo-like JPEG files of 6000 x 4000 pixels are generated. The batch resizes
// to 2048 pixels wide, adds a text watermark, drops GPS data and optimises at the first level.

#include "BenchImages.h"
#include "engine/KVImageProcessingOperation.h"
#include "platform/FileTypes.h"
#include "platform/ImageLibraries.h"
#include "platform/VipsRuntime.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <vips/vips8>

#include <cstdio>
#include <sys/resource.h>

namespace {

long peakMemoryMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is the process's peak,
    // which includes any photo generation.
    return usage.ru_maxrss / 1024;
}

QStringList generatePhotos(const QString &folder, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // Each photo is held in memory and saved before the timer starts, so generating them is
        // not part of the measured time.
        const vips::VImage photo = benchimages::photo(6000, 4000);
        // For example, i = 7 gives IMG_0007.jpg.
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
        photo.jpegsave(QFile::encodeName(path).constData(), vips::VImage::option()->set("Q", 90));
        paths.append(path);
    }
    return paths;
}

QStringList photosIn(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Files whose type is not recognised are skipped, and sorting gives a stable order from
        // run to run.
        if (platform::FileTypes::typeOfFile(path))
            paths.append(path);
    }
    paths.sort();
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    platform::imageLibraries::startOnMainThread();
    // Set before QGuiApplication is constructed, so the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    // The scratch folder holds generated photos and the default output, and is removed when main
    // returns.
    QTemporaryDir scratch;
    QString sourceFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString outputFolder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.filePath(QStringLiteral("out"));
    QDir().mkpath(outputFolder);
    QStringList paths;
    if (sourceFolder.isEmpty()) {
        sourceFolder = scratch.filePath(QStringLiteral("photos"));
        QDir().mkpath(sourceFolder);
        std::printf("generating 20 photos of 6000 x 4000...\n");
        paths = generatePhotos(sourceFolder, 20);
    } else {
        paths = photosIn(sourceFolder);
    }

    KVSettings job;
    job.resizeSettings.setIsResizeEnabled(true);
    job.resizeSettings.width = 2048;
    job.optimizeSettings.setIsOptimizeEnabled(true);
    job.optimizeSettings.optimizeLevel = KVOptimizeSettings::KVOptimizationLevel::first;
    job.metadataSettings.setIsMetadataEnabled(true);
    job.metadataSettings.metadataOptions = KVMetadataSettings::KVMetadataOptions(6);
    auto text = std::make_shared<KVWatermark>();
    text->setPostsPropertyChangedNotifications(false);
    text->setText(QStringLiteral("© Korvane 2024"));
    text->setAdjustsSizeProportionallyToImage(true);
    text->setSizeProportion(0.4);
    text->setRelativePosition(QPointF(0.1, 0.9));
    job.watermarks = {text};
    // The source folder maps to a subfolder of the output named after it. For example, source
    // /p/shots with output /o writes to /o/shots.
    const auto settings = KVBatchSettings::snapshot(
        job, {{sourceFolder, outputFolder + QStringLiteral("/") + QDir(sourceFolder).dirName()}}, true);
    // One reservations object is shared by every operation in the batch.
    auto reservations = std::make_shared<KVOutputReservations>();
    // The benchmarks live in their own folder; the optimiser is in the application's.
    KVOptimizerRunner::setExecutablePathForTesting(QDir::cleanPath(QCoreApplication::applicationDirPath()
        + QStringLiteral("/../bin/") + KVOptimizerRunner::executableName()));

    // Runs five operations at once, the count the summary line prints as workers.
    platform::OperationQueue queue(5);
    int succeeded = 0;
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Each callback counts one outcome, and the one that completes the count ends the event
        // loop.
        const auto done = [&](bool success) {
            (success ? succeeded : failed) += 1;
            if (succeeded + failed == paths.size())
                QCoreApplication::quit();
        };
        queue.addOperation(std::make_shared<KVImageProcessingOperation>(
            paths[i], i, outputFolder, settings, reservations, [done](const KVPhotoOutcome &) { done(true); },
            [done](const KVPhotoOutcome &) { done(false); }));
    }
    // With no photos no callback would ever quit, so the event loop is not entered.
    if (!paths.isEmpty())
        QCoreApplication::exec();
    const qint64 elapsed = timer.elapsed();
    std::printf(
        "%lld photos: %d written, %d failed, %lld ms (%.0f ms per photo on 5 workers), peak memory %ld MiB\n",
        qlonglong(paths.size()), succeeded, failed, elapsed,
        paths.isEmpty() ? 0.0 : double(elapsed) / paths.size(), peakMemoryMiB());
    std::printf("output: %s\n", qPrintable(outputFolder));
    // Exit code 2 marks failed photos, apart from 1 for a runtime that did not start.
    return failed == 0 ? 0 : 2;
}
