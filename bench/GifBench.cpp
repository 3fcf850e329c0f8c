// Prints how GIF output answers a stop and how much memory it takes. A SOURCE is an image file,
// or WIDTHxHEIGHT for a generated photo-like picture (smooth gradients under fine noise).
//
// Usage:
//   bench_gif checks SOURCE...
//       Writes each source as GIF alone, noting each time the writer asks whether it was stopped:
//       the write's time, the number of asks, and the longest stretch without one (the longest a
//       stop waits on an idle machine) with the moment it ended.
//   bench_gif stop SECONDS LOAD SOURCE...
//       Writes all sources as GIF at once, one thread each, beside LOAD busy threads, and stops them
//       all after SECONDS: how long after the stop the writes first looked at it and returned
//       (median and slowest), and how many ended cancelled.
//   bench_gif memory SOURCE
//       One write; the process's peak resident memory before it and at its end. A generated
//       picture is computed as the writer reads it, so the figure is the writer's own.

#include "BenchImages.h"
#include "platform/ImageDestination.h"
#include "platform/VipsRuntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using vips::VImage;

long peakMemoryMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

VImage source(const char *name)
{
    int width = 0;
    int height = 0;
    char tail = 0;
    if (std::sscanf(name, "%dx%d%c", &width, &height, &tail) == 2)
        return benchimages::photoPipeline(width, height);
    return VImage::new_from_file(name, VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
}

bool writeGif(const VImage &image, const QString &path, const std::function<bool()> &isCancelled,
    QString *error = nullptr)
{
    platform::DestinationOptions options;
    options.isCancelled = isCancelled;
    return platform::ImageDestination::write(
        image, platform::BitmapFileType::GIF, std::nullopt, path, options, error);
}

int checks(int count, char **names, const QTemporaryDir &dir)
{
    for (int i = 0; i < count; ++i) {
        const VImage image = source(names[i]);
        std::mutex mutex;
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        qint64 longestEnd = 0;
        long asks = 0;
        clock.start();
        const bool written = writeGif(image, dir.filePath(QStringLiteral("checks.gif")), [&] {
            const std::lock_guard lock(mutex);
            const qint64 now = clock.nsecsElapsed();
            if (now - last > longest) {
                longest = now - last;
                longestEnd = now;
            }
            last = now;
            ++asks;
            return false;
        });
        const qint64 total = clock.nsecsElapsed();
        std::printf(
            "%-16s %5d x %-5d  %s %7.0f ms, %7ld asks, longest without one %6.1f ms (ending at %3.0f %%)\n",
            qPrintable(QFileInfo(QString::fromLocal8Bit(names[i])).fileName()), image.width(), image.height(),
            written ? "written" : "FAILED ", total / 1e6, asks, longest / 1e6,
            100.0 * longestEnd / double(total));
        std::fflush(stdout);
    }
    return 0;
}

int stop(double seconds, int load, int count, char **names, const QTemporaryDir &dir)
{
    std::atomic<bool> stopped = false;
    std::atomic<bool> finished = false;
    std::vector<std::thread> busy;
    for (int i = 0; i < load; ++i)
        busy.emplace_back([&finished] {
            volatile unsigned long spin = 0;
            while (!finished.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    std::atomic<int> cancelled = 0;
    std::atomic<int> written = 0;
    QElapsedTimer clock;
    std::atomic<qint64> stoppedAt = 0;
    std::vector<qint64> told(size_t(count), 0);
    std::vector<qint64> returned(size_t(count), 0);
    std::vector<std::thread> writers;
    clock.start();
    for (int i = 0; i < count; ++i)
        writers.emplace_back([&, i] {
            QString error;
            const bool ok = writeGif(
                source(names[i]), dir.filePath(QStringLiteral("stop-%1.gif").arg(i)),
                [&, i] {
                    if (!stopped.load())
                        return false;
                    if (!told[size_t(i)])
                        told[size_t(i)] = clock.nsecsElapsed();
                    return true;
                },
                &error);
            returned[size_t(i)] = clock.nsecsElapsed();
            if (ok)
                ++written;
            else if (error == QStringLiteral("cancelled"))
                ++cancelled;
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stoppedAt = clock.nsecsElapsed();
    stopped = true;
    for (std::thread &writer : writers)
        writer.join();
    // Milliseconds from the stop to each write's first look at it (none when it had ended) and to
    // its return, slowest last.
    const auto sinceStop = [&stoppedAt](const std::vector<qint64> &times) {
        std::vector<double> latencies;
        for (const qint64 at : times)
            latencies.push_back(std::max<qint64>(0, at - stoppedAt) / 1e6);
        std::sort(latencies.begin(), latencies.end());
        return latencies;
    };
    const std::vector<double> asked = sinceStop(told);
    const std::vector<double> latencies = sinceStop(returned);
    finished = true;
    for (std::thread &thread : busy)
        thread.join();
    std::printf(
        "%d writes, %2d busy threads, stopped after %4.1f s: asked within %4.0f ms (median), %4.0f ms "
        "(last); returned within %4.0f ms, %4.0f ms; %d cancelled, %d written\n",
        count, load, seconds, asked[asked.size() / 2], asked.back(), latencies[latencies.size() / 2],
        latencies.back(), cancelled.load(), written.load());
    return 0;
}

int memory(const char *name, const QTemporaryDir &dir)
{
    const VImage image = source(name);
    const long before = peakMemoryMiB();
    QElapsedTimer clock;
    clock.start();
    const bool written = writeGif(image, dir.filePath(QStringLiteral("memory.gif")), {});
    std::printf("%-16s %5d x %-5d  %s %7.0f ms, peak resident memory %ld MiB before, %ld MiB at the end\n",
        name, image.width(), image.height(), written ? "written" : "FAILED ", clock.nsecsElapsed() / 1e6,
        before, peakMemoryMiB());
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!platform::vipsRuntime::ensureStarted())
        return 1;
    QTemporaryDir dir;
    const auto usage = [] {
        std::fprintf(
            stderr, "usage: bench_gif checks SOURCE... | stop SECONDS LOAD SOURCE... | memory SOURCE\n");
        return 2;
    };
    if (argc < 3)
        return usage();
    if (!std::strcmp(argv[1], "checks"))
        return checks(argc - 2, argv + 2, dir);
    if (!std::strcmp(argv[1], "stop") && argc >= 5)
        return stop(std::atof(argv[2]), std::atoi(argv[3]), argc - 4, argv + 4, dir);
    if (!std::strcmp(argv[1], "memory") && argc == 3)
        return memory(argv[2], dir);
    return usage();
}
