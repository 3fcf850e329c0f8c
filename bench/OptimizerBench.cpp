// Prints what the optimiser program saves on generated JPEG and PNG files, and how long it takes at
// the iteration count of each optimisation level.
// Usage: bench_optimizer [optimiser-program]   (default: the optimiser beside this program's folder)

#include "BenchImages.h"
#include "engine/KVOptimizerRunner.h"
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A screenshot-like image: flat areas and hard edges.
vips::VImage graphic(int width, int height)
{
    vips::VImage xyz = vips::VImage::xyz(width, height);
    vips::VImage bands =
        (xyz.extract_band(0) / 64).cast(VIPS_FORMAT_INT) * 40 + (xyz.extract_band(1) / 48) * 17;
    return vips::VImage::bandjoin({bands % 256, (bands * 3) % 256, (bands * 7) % 256})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                     : QDir::cleanPath(QCoreApplication::applicationDirPath()
                                         + QStringLiteral("/../bin/") + KVOptimizerRunner::executableName());
    QTemporaryDir dir;

    struct Sample
    {
        const char *name;
        vips::VImage image;
        QString extension;
        const char *options;
    };
    const Sample samples[] = {
        {"photo 4000x3000 JPEG (Q92, standard tables)", benchimages::photo(4000, 3000), QStringLiteral("jpg"),
            "[Q=92,optimize_coding=false]"},
        {"photo 1200x800 PNG (zlib level 6)", benchimages::photo(1200, 800), QStringLiteral("png"),
            "[compression=6]"},
        {"graphic 1200x800 PNG (zlib level 6)", graphic(1200, 800), QStringLiteral("png"), "[compression=6]"},
    };
    using Level = KVOptimizeSettings::KVOptimizationLevel;
    for (const Sample &sample : samples) {
        const QString original = dir.filePath(QStringLiteral("original.") + sample.extension);
        sample.image.write_to_file((QFile::encodeName(original) + sample.options).constData());
        const qint64 before = QFileInfo(original).size();
        std::printf("%s: %lld bytes\n", sample.name, before);
        const bool isJpeg = sample.extension == QLatin1String("jpg");
        for (Level level : {Level::first, Level::second, Level::third, Level::fourth, Level::fifth}) {
            const QString copy = dir.filePath(QStringLiteral("copy.") + sample.extension);
            QFile::remove(copy);
            QFile::copy(original, copy);
            QElapsedTimer timer;
            timer.start();
            QProcess process;
            process.setStandardErrorFile(QProcess::nullDevice());
            process.start(program, KVOptimizerRunner::arguments(copy, level));
            process.waitForFinished(-1);
            const int exitCode = process.exitCode();
            const qint64 elapsed = timer.elapsed();
            const qint64 after = QFileInfo(copy).size();
            std::printf("  -i %2d: %8lld bytes (%5.1f %% smaller) %7lld ms, exit %d\n",
                KVOptimizerRunner::iterations(level), after, 100.0 * double(before - after) / double(before),
                elapsed, exitCode);
            if (isJpeg)
                break; // the iteration count does not matter for JPEG
        }
    }
    return 0;
}
