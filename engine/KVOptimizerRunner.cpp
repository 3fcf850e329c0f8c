/*
 * Runs the external optimiser on a finished output file. The iteration count for a level and fixed
 * keep-metadata flags form the command line. The program is looked up beside the application, or
 * at a path set for tests. The child process is handed to the host before it starts, so a cancel
 * from another thread can terminate it.
 */
#include "engine/KVOptimizerRunner.h"

#include "platform/Bundle.h"

#include <QFileInfo>
#include <QtDebug>

#include <mutex>

namespace {

// Guards `testingPath`, which tests may set while `executablePath` reads it.
std::mutex testingPathMutex;
std::optional<QString> testingPath;

} // namespace

namespace KVOptimizerRunner {

QString executableName()
{
    return QStringLiteral("leanify");
}

int iterations(KVOptimizeSettings::KVOptimizationLevel level)
{
    using Level = KVOptimizeSettings::KVOptimizationLevel;
    switch (level) {
    case Level::first:
        return 1;
    case Level::second:
        return 5;
    case Level::third:
        return 10;
    case Level::fourth:
        return 15;
    case Level::fifth:
        return 20;
    }
    // Reached only for a value outside the listed enumerators.
    return 10;
}

QStringList arguments(const QString &path, KVOptimizeSettings::KVOptimizationLevel level)
{
    // The file path goes last, after the iteration count and the flags that keep EXIF, ICC and
    // other JPEG metadata.
    return {QStringLiteral("-i"), QString::asprintf("%d", iterations(level)),
        QStringLiteral("--jpeg-keep-all-metadata"), QStringLiteral("--keep-exif"),
        QStringLiteral("--keep-icc-profile"), path};
}

std::optional<QString> executablePath()
{
    QString path;
    {
        std::lock_guard lock(testingPathMutex);
        path = testingPath.value_or(platform::Bundle::pathForAuxiliaryExecutable(executableName()));
    }
    const QFileInfo info(path);
    // A missing path, a folder or a file without execute permission all count as not installed.
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;
    return path;
}

void setExecutablePathForTesting(const std::optional<QString> &path)
{
    std::lock_guard lock(testingPathMutex);
    testingPath = path;
}

bool runOptimizer(const QString &path, KVOptimizeSettings::KVOptimizationLevel level, KVOptimizerHost &host)
{
    const std::optional<QString> program = executablePath();
    if (!program) {
        qWarning("The optimiser is not installed beside the application");
        return false;
    }
    auto process = std::make_shared<platform::ChildProcess>(*program, arguments(path, level));
    host.setOptimizationProcess(process);
    // A cancel that came before the child was stored found nothing to terminate; it is seen here.
    // One that comes later terminates the stored child, or keeps it from starting.
    if (host.isCancelled() || process->terminationRequested())
        return true;
    // A start that fails because a cancel arrived counts as a cancel, so the result is true rather
    // than an error.
    if (!process->start()) {
        if (process->terminationRequested())
            return true;
        qWarning("The optimiser could not be started: %s", qPrintable(process->errorString()));
        return false;
    }
    // The exit status is not examined; having run is enough.
    process->waitUntilExit();
    return true;
}

} // namespace KVOptimizerRunner
