// Prints how long writing one large photo takes per output type, and the peak memory of the process.
// Usage: bench_output [width height [repeats]]

#include "BenchImages.h"
#include "platform/ImageDestination.h"
#include "platform/ImageLibraries.h"
#include "platform/VipsRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

// getrusage reports the process's peak resident size since it started, in kilobytes on Linux, so
// dividing by 1024 gives MiB and the figure never falls: each row shows the highest so far, not
// that case's own.
long peakMemoryMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    platform::imageLibraries::startOnMainThread();
    QCoreApplication application(argc, argv);
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    // Width and height are read only when both are given; a lone width falls back to 6000 x 4000.
    const int width = argc > 2 ? std::atoi(argv[1]) : 6000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    QTemporaryDir dir;
    // Built once, so every output type writes the same pixels.
    const vips::VImage image = benchimages::photo(width, height);
    std::printf("image %d x %d, vips threads %d, peak memory before writing %ld MiB\n", width, height,
        vips_concurrency_get(), peakMemoryMiB());

    struct Case
    {
        const char *name;
        platform::BitmapFileType type;
    };
    const Case cases[] = {{"jpg", platform::BitmapFileType::JPEG}, {"png", platform::BitmapFileType::PNG},
        {"tiff", platform::BitmapFileType::TIFF}, {"gif", platform::BitmapFileType::GIF},
        {"bmp", platform::BitmapFileType::BMP}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("out.%1").arg(QLatin1String(c.name)));
        // Keeps the fastest of the repeats, with -1 meaning no write has run yet: 410, 395 and 402
        // ms give 395. With repeats of 0 or less, the row shows -1.
        qint64 best = -1;
        for (int i = 0; i < repeats; ++i) {
            QElapsedTimer timer;
            timer.start();
            // Each repeat overwrites the same path, and a failed write ends the program with exit
            // code 2.
            if (!platform::ImageDestination::write(image, c.type, std::nullopt, path, {}))
                return 2;
            const qint64 elapsed = timer.elapsed();
            best = best < 0 ? elapsed : std::min(best, elapsed);
        }
        std::printf("%-5s %6lld ms  %8.1f MiB file  peak memory %ld MiB\n", c.name, best,
            QFileInfo(path).size() / 1048576.0, peakMemoryMiB());
    }
    // libvips' own JPEG saver at the same quality, for comparison.
    const QByteArray reference = dir.filePath(QStringLiteral("vips.jpg")).toUtf8();
    QElapsedTimer timer;
    timer.start();
    // Timed once, not repeated like the cases above.
    image.jpegsave(reference.constData(), vips::VImage::option()->set("Q", 80)->set("optimize_coding", true));
    std::printf("vips jpegsave (optimised) %lld ms  %.1f MiB file\n", timer.elapsed(),
        QFileInfo(QString::fromUtf8(reference)).size() / 1048576.0);
    return 0;
}
