// korvane-batch: runs one preset over photos and folders from the command line, with the
// application's own batch engine. The preset is read into settings as the window applies one, the
// paths go through the file intake (the folders given are recorded, so their sub-folders are
// mirrored in the output), and the batch runs one processing operation per photo on a queue of the
// given width.
//
//   korvane-batch --preset FILE [--preset-key KEY] --output DIR [--width N] PATH...
//
// FILE is a preset store (the format of "presets.plist"); KEY defaults to "default". A relative
// image path of an image watermark is taken relative to FILE's folder. DIR is made when missing.
// N photos are processed at once (5 by default). DIR, and any folder Korvane made for output
// before, is never taken as input; what killed runs left in DIR is removed first.
//
// Standard output, one line each, flushed as printed: "skipped SOURCE: REASON" for each file it
// leaves out, then per photo as it ends "ok SOURCE -> OUTPUT" or "failed SOURCE: REASON" (paths
// as the bytes of their names), then
// "N files, F failed, wall S s, P photos/s, peak RSS M MB". A run interrupted before every photo
// ended says so in that line, and counts only the photos that ended (each has its line above),
// rate included: "N files, F failed, U not processed, interrupted, wall S s, P photos/s, peak RSS
// M MB", where U photos were never processed or were stopped midway. Standard error carries the
// diagnostic lines (each failure among them) and the reasons it could not start.
//
// Exit status: 0 whenever it ran to the end (also when photos failed), 1 when it was interrupted
// (SIGINT, SIGTERM, SIGHUP; finished outputs stay, unfinished ones leave nothing), 2 when it could
// not start (a wrong command line, a preset it cannot use, settings the batch refuses, an output
// folder that takes no files).

#include "CommandLine.h"
#include "PresetFile.h"
#include "RunSummary.h"

#include "engine/KVBatch.h"
#include "engine/KVBatchSettings.h"
#include "engine/KVBatchStartCheck.h"
#include "engine/KVFileIntake.h"
#include "engine/KVOutputFolder.h"
#include "engine/KVOutputReservations.h"
#include "engine/KVPhotoOutcome.h"
#include "platform/Files.h"
#include "platform/ImageLibraries.h"
#include "platform/NativePaths.h"
#include "platform/TerminationSignals.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace batchdriver;

namespace {

// A path as printed: the bytes of its name, as the file system keeps them.
QByteArray printed(const QString &path)
{
    return platform::NativePaths::toNative(path);
}

// Makes the output folder (marked as made for output when made here) and tries a file in it: a
// folder that exists but takes no files (read only, or on a read-only disk) is refused before any
// photo is processed. What killed runs left there is removed.
bool prepareOutputFolder(const QString &folder, KVOutputReservations &reservations, QString *problem)
{
    const QString shown = platform::NativePaths::readable(folder);
    if (!reservations.createFolderIfNeeded(folder)) {
        *problem = QStringLiteral("cannot create the output folder %1").arg(shown);
        return false;
    }
    QByteArray probe = printed(folder) + "/.korvane-batch-XXXXXX";
    const int descriptor = ::mkostemp(probe.data(), O_CLOEXEC);
    if (descriptor < 0) {
        *problem = QStringLiteral("cannot write into the output folder %1: %2")
                       .arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.constData());
    KVOutputFolder::removeLeftoverTemporaries(folder);
    return true;
}

// The line a photo's outcome gets on standard output.
QByteArray outcomeLine(const KVPhotoOutcome &outcome)
{
    if (outcome.succeeded)
        return "ok " + printed(outcome.sourcePath) + " -> " + printed(outcome.outputPath.value_or(QString()));
    if (outcome.reason.isEmpty())
        return "failed " + printed(outcome.sourcePath);
    return "failed " + printed(outcome.sourcePath) + ": " + outcome.reason.toUtf8();
}

int refuse(const QString &problem)
{
    std::fprintf(stderr, "korvane-batch: %s\n", qPrintable(problem));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread exists: starting the image libraries writes the environment.
    platform::imageLibraries::startOnMainThread();
    // One line per photo, flushed as it is printed: a reader at the other end of a pipe has every
    // result so far even when this process is killed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<CommandLine> arguments =
        parseCommandLine(platform::NativePaths::fromNativeArguments(argc, argv).mid(1));
    if (!arguments) {
        std::fputs(usage(), stderr);
        return 2;
    }
    QString problem;
    const std::optional<QVariantMap> preset =
        readPreset(arguments->presetFile, arguments->presetKey, &problem);
    if (!preset)
        return refuse(problem);

    QElapsedTimer timer;
    timer.start();
    const KVSettings configuration = settingsFromPreset(*preset, arguments->presetFile);
    // The output folder is not taken as input, nor any other folder Korvane made for its output.
    const QString outputFolder = platform::Files::absolutePath(arguments->outputFolder);
    KVFileIntakeResult intake =
        KVFileIntake::takeIn(arguments->paths, KVFileIntake::supportedFileTypes(), {outputFolder});
    for (const QString &missing : intake.missingPaths)
        std::fprintf(stderr, "korvane-batch: no such file or folder: %s\n", printed(missing).constData());
    for (const KVSkippedPath &skipped : std::as_const(intake.skippedPaths))
        std::printf("skipped %s: %s\n", printed(skipped.path).constData(), qPrintable(skipped.description));
    // Settings that would run the whole batch for nothing stop it before anything is written.
    if (const QStringList problems = KVBatchStartCheck::problems(configuration, intake.acceptedPaths.size());
        !problems.isEmpty()) {
        for (const QString &line : problems)
            refuse(line);
        return 2;
    }
    const auto reservations = std::make_shared<KVOutputReservations>();
    if (!prepareOutputFolder(outputFolder, *reservations, &problem))
        return refuse(problem);
    KVOutputFolder::assignRootFolders(intake.rootFolders, outputFolder);
    const std::shared_ptr<const KVBatchSettings> settings =
        KVBatchSettings::snapshot(configuration, intake.rootFolders, true);

    KVBatch batch(arguments->width);
    QObject::connect(&batch, &KVBatch::progressed,
        [](const KVPhotoOutcome &outcome) { std::printf("%s\n", outcomeLine(outcome).constData()); });
    QObject::connect(&batch, &KVBatch::finished, &QCoreApplication::quit);
    const qsizetype total = intake.acceptedPaths.size();
    batch.start(intake.acceptedPaths, settings, outputFolder, reservations,
        KVBatchStartCheck::firstSerialNumber(*settings));
    // Ctrl+C, a kill or a closed terminal stops the batch: running photos are cancelled and their
    // temporary files removed; finished outputs stay.
    bool signalled = false;
    platform::terminationSignals::watch(&application, [&] {
        signalled = true;
        batch.queue().cancelAllOperations();
        QCoreApplication::quit();
    });
    if (total > 0)
        QCoreApplication::exec();
    batch.queue().waitUntilAllOperationsAreFinished();
    // Photos that ended before the stop are reported and counted: their outputs stay.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    const qint64 ended = batch.numberOfFilesProcessed();
    const double wallSeconds = timer.nsecsElapsed() / 1e9;
    if (!signalled || ended == total) {
        runsummary::printSummary(int(total), int(batch.numberOfFilesFailed()), wallSeconds);
        return 0;
    }
    runsummary::printInterruptedSummary(
        int(ended), int(batch.numberOfFilesFailed()), int(total - ended), wallSeconds);
    std::fprintf(stderr, "korvane-batch: interrupted after %lld of %lld photos\n",
        static_cast<long long>(ended), static_cast<long long>(total));
    return 1;
}
