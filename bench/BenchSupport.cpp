/*
 * Holds helpers for the benchmark's reference programs. jpegFilesIn expands folder arguments into
 * sorted JPEG lists. processInFlight starts `width` threads that take file indices from a shared
 * atomic counter, prints one line per file under a mutex, and prints the summary once every thread
 * has joined.
 */
#include "bench/BenchSupport.h"

#include "tools/batch/RunSummary.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

QStringList jpegFilesIn(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        // Anything that is not a folder, including a missing path, is passed through unchecked.
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        QStringList found;
        QDirIterator it(path, {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        files << found;
    }
    return files;
}

void processInFlight(
    const QStringList &files, int width, const FileProcessor &process, const std::function<void()> &threadEnd)
{
    std::atomic<qsizetype> next {0};
    std::atomic<int> failed {0};
    std::mutex printing;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int w = 0; w < width; ++w) {
        workers.emplace_back([&] {
            // next++ hands each index to exactly one worker, and a worker stops once its index
            // passes the end.
            for (qsizetype i = next++; i < files.size(); i = next++) {
                QString output;
                const bool ok = process(files[i], &output);
                failed += ok ? 0 : 1;
                // Only printing is locked, so the lines from different threads do not interleave
                // while processing itself runs in parallel.
                const std::lock_guard lock(printing);
                if (ok)
                    std::printf("ok %s -> %s\n", qPrintable(files[i]), qPrintable(output));
                else
                    std::printf("failed %s\n", qPrintable(files[i]));
            }
            if (threadEnd)
                threadEnd();
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    // The elapsed time is converted from nanoseconds to seconds.
    runsummary::printSummary(int(files.size()), failed, timer.nsecsElapsed() / 1e9);
}

} // namespace bench
