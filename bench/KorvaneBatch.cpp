// korvane-batch: a developer's command-line driver of the batch engine, for benchmarks. It runs
// one preset over files and folders with the application's own pieces: the preset is read into
// settings, the paths go through the file intake (the folders given are recorded, so their
// sub-folders are mirrored in the output), and the batch runs one processing operation per photo
// on a queue of the given width.
//
// Usage: korvane-batch --preset FILE [--preset-key KEY] --output DIR [--width N] PATH...
// FILE is a preset store (the format of "presets.plist"); KEY defaults to "default". A relative
// image path of an image watermark is taken relative to FILE's folder.
// Prints "skipped SOURCE: REASON" for each file it leaves out, "ok SOURCE -> OUTPUT" or
// "failed SOURCE: REASON" per photo (paths as the bytes of their names), then
// "N files, F failed, wall S s, P photos/s, peak RSS M MB". Exits with 0 whenever it ran to the
// end, 1 when it was interrupted (SIGINT, SIGTERM, SIGHUP) and 2 when it could not start.

#include "bench/BenchSupport.h"
#include "engine/KVBatch.h"
#include "engine/KVBatchSettings.h"
#include "engine/KVBatchStartCheck.h"
#include "engine/KVFileIntake.h"
#include "engine/KVImageProcessingOperation.h"
#include "engine/KVOutputFolder.h"
#include "engine/KVOutputReservations.h"
#include "model/KVPresetConfiguration.h"
#include "platform/Files.h"
#include "platform/NativePaths.h"
#include "platform/PropertyList.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Arguments
{
    QString presetFile;
    QString presetKey = QStringLiteral("default");
    QString outputFolder;
    int width = 5;
    QStringList paths;
};

// A path as printed: the bytes of its name, as the file system keeps them.
QByteArray printed(const QString &path)
{
    return platform::NativePaths::toNative(path);
}

std::optional<Arguments> parseArguments(const QStringList &arguments)
{
    Arguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--preset") && hasValue)
            parsed.presetFile = arguments[++i];
        else if (a == QLatin1String("--preset-key") && hasValue)
            parsed.presetKey = arguments[++i];
        else if (a == QLatin1String("--output") && hasValue)
            parsed.outputFolder = arguments[++i];
        else if (a == QLatin1String("--width") && hasValue)
            parsed.width = arguments[++i].toInt();
        else if (a.startsWith(QLatin1String("--")))
            return std::nullopt;
        else
            parsed.paths << a;
    }
    if (parsed.presetFile.isEmpty() || parsed.outputFolder.isEmpty() || parsed.paths.isEmpty()
        || parsed.width < 1)
        return std::nullopt;
    return parsed;
}

// The preset under `key` in the preset store `file`; none, with a message that says what is
// wrong with the file, when there is no such preset.
std::optional<QVariantMap> readPreset(const QString &file, const QString &key, QString *problem)
{
    const std::optional<platform::Files::FileStatus> info = platform::Files::status(file);
    if (!info) {
        *problem = QStringLiteral("no preset file %1").arg(file);
        return std::nullopt;
    }
    if (!platform::Files::isRegularFile(file)) {
        *problem = QStringLiteral("the preset file %1 is not a regular file").arg(file);
        return std::nullopt;
    }
    if (info->size == 0) {
        *problem = QStringLiteral("the preset file %1 is empty").arg(file);
        return std::nullopt;
    }
    QString error;
    const std::optional<QVariant> contents = platform::PropertyList::readFile(file, &error);
    if (!contents) {
        *problem = QStringLiteral("the preset file %1 is not a readable property list: %2").arg(file, error);
        return std::nullopt;
    }
    const std::optional<QVariantMap> store = platform::plist::dictionary(*contents);
    if (!store) {
        *problem = QStringLiteral("the preset file %1 holds no presets: its root is not a dictionary").arg(file);
        return std::nullopt;
    }
    if (!store->contains(key)) {
        *problem = QStringLiteral("the preset file %1 holds no preset \"%2\"; it holds: %3")
                       .arg(file, key, store->isEmpty() ? QStringLiteral("none") : store->keys().join(u", "));
        return std::nullopt;
    }
    const std::optional<QVariantMap> preset = platform::plist::dictionary(store->value(key));
    if (!preset)
        *problem = QStringLiteral("the preset \"%1\" in %2 is not a dictionary").arg(key, file);
    return preset;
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
    QByteArray probe = platform::NativePaths::toNative(folder) + "/.korvane-batch-XXXXXX";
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

// The settings a preset holds, read as the application reads a preset it applies; a relative path
// of an image watermark is taken relative to the preset file's folder.
KVSettings settingsFromPreset(const QVariantMap &preset, const QDir &presetFolder)
{
    KVSettings settings = KVPresetConfiguration::fromPresetDictionary(preset);
    for (const std::shared_ptr<KVWatermark> &watermark : settings.watermarks) {
        watermark->setPostsPropertyChangedNotifications(false);
        if (const std::optional<QString> path = watermark->imagePath(); path && QDir::isRelativePath(*path))
            watermark->setImagePath(presetFolder.absoluteFilePath(*path));
    }
    return settings;
}

} // namespace

int main(int argc, char **argv)
{
    // One line per photo, flushed as it is printed: a reader at the other end of a pipe has every
    // result so far even when this process is killed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<Arguments> arguments =
        parseArguments(platform::NativePaths::fromNativeArguments(argc, argv).mid(1));
    if (!arguments) {
        std::fprintf(stderr,
            "usage: korvane-batch --preset FILE [--preset-key KEY] --output DIR [--width N] PATH...\n");
        return 2;
    }
    QString problem;
    const std::optional<QVariantMap> preset = readPreset(arguments->presetFile, arguments->presetKey, &problem);
    if (!preset) {
        std::fprintf(stderr, "korvane-batch: %s\n", qPrintable(problem));
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    const KVSettings configuration = settingsFromPreset(*preset,
        QDir(platform::Files::deletingLastPathComponent(
            platform::Files::absolutePath(arguments->presetFile))));
    // The output folder is not taken as input, nor any other folder Korvane made for its output.
    const QString outputFolder = platform::Files::absolutePath(arguments->outputFolder);
    KVFileIntakeResult intake =
        KVFileIntake::takeIn(arguments->paths, KVFileIntake::supportedFileTypes(), {outputFolder});
    for (const QString &missing : intake.missingPaths)
        std::fprintf(stderr, "korvane-batch: no such file or folder: %s\n", printed(missing).constData());
    for (const auto &[path, reason] : std::as_const(intake.skippedPaths))
        std::printf("skipped %s: %s\n", printed(path).constData(), qPrintable(reason));
    // Settings that would run the whole batch for nothing stop it before anything is written.
    if (const QStringList problems = KVBatchStartCheck::problems(configuration, intake.acceptedPaths.size());
        !problems.isEmpty()) {
        for (const QString &line : problems)
            std::fprintf(stderr, "korvane-batch: %s\n", qPrintable(line));
        return 2;
    }
    const auto reservations = std::make_shared<KVOutputReservations>();
    if (!prepareOutputFolder(outputFolder, *reservations, &problem)) {
        std::fprintf(stderr, "korvane-batch: %s\n", qPrintable(problem));
        return 2;
    }
    KVOutputFolder::assignRootFolders(intake.rootFolders, outputFolder);
    const std::shared_ptr<const KVBatchSettings> settings =
        KVBatchSettings::snapshot(configuration, intake.rootFolders, true);

    // The batch's own operations, kept so that each report can name the file written.
    QHash<QString, std::shared_ptr<KVImageProcessingOperation>> operations;
    KVBatch batch(arguments->width);
    batch.setOperationFactory([&operations](const KVBatchJob &job) {
        auto operation = std::static_pointer_cast<KVImageProcessingOperation>(KVBatch::makeOperation(job));
        operations.insert(job.path, operation);
        return operation;
    });
    QObject::connect(&batch, &KVBatch::progressed, [&operations](const QString &path, bool successfully) {
        const std::shared_ptr<KVImageProcessingOperation> operation = operations.value(path);
        if (successfully)
            std::printf("ok %s -> %s\n", printed(path).constData(),
                printed(operation->outputPath().value_or(QString())).constData());
        else if (const QString reason = operation->failureReason(); !reason.isEmpty())
            std::printf("failed %s: %s\n", printed(path).constData(), qPrintable(reason));
        else
            std::printf("failed %s\n", printed(path).constData());
    });
    QObject::connect(&batch, &KVBatch::finished, &QCoreApplication::quit);
    const qsizetype total = intake.acceptedPaths.size();
    batch.start(intake.acceptedPaths, settings, outputFolder, reservations,
        KVBatchStartCheck::firstSerialNumber(*settings));
    // Ctrl+C, a kill or a closed terminal stops the batch: running photos are cancelled and their
    // temporary files removed; finished outputs stay.
    bool interrupted = false;
    platform::terminationSignals::watch(&application, [&] {
        interrupted = true;
        batch.queue().cancelAllOperations();
        QCoreApplication::quit();
    });
    if (total > 0)
        QCoreApplication::exec();
    batch.queue().waitUntilAllOperationsAreFinished();
    bench::printSummary(int(total), int(batch.numberOfFilesFailed()), timer.nsecsElapsed() / 1e9);
    if (interrupted) {
        std::fprintf(stderr, "korvane-batch: interrupted after %lld of %lld photos\n",
            static_cast<long long>(batch.numberOfFilesProcessed()), static_cast<long long>(total));
        return 1;
    }
    return 0;
}
