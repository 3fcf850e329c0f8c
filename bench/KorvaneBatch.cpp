// korvane-batch: a developer's command-line driver of the batch engine, for benchmarks. It runs
// one preset over files and folders the way the application's batch does: the preset is applied
// to the settings, folders are walked as the file intake walks them (the folders given are
// recorded, so their sub-folders are mirrored in the output), and one processing operation per
// photo, numbered as the batch numbers them, goes onto an operation queue of the given width.
//
// Usage: korvane-batch --preset FILE [--preset-key KEY] --output DIR [--width N] PATH...
// FILE is a preset store (the format of "presets.plist"); KEY defaults to "default". A relative
// image path of an image watermark is taken relative to FILE's folder.
// Prints "ok SOURCE -> OUTPUT" or "failed SOURCE: REASON" per photo, then
// "N files, F failed, wall S s, P photos/s, peak RSS M MB". Exits with 0 whenever it ran to the
// end, 1 when it was interrupted (SIGINT, SIGTERM, SIGHUP) and 2 when it could not start.

#include "app/AppDelegate.h"
#include "app/KVOutputFolder.h"
#include "bench/BenchSupport.h"
#include "engine/KVBatchSettings.h"
#include "engine/KVImageProcessingOperation.h"
#include "engine/KVOutputReservations.h"
#include "model/KVFileUTI.h"
#include "model/KVPresetConfiguration.h"
#include "model/KVPresetKeys.h"
#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/OperationQueue.h"
#include "platform/PropertyList.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Arguments
{
    QString presetFile;
    QString presetKey = QStringLiteral("default");
    QString outputFolder;
    int width = 5;
    QStringList paths;
};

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

// The photos of the given paths, taken in as the application's file intake takes them: folders
// walked at every depth (hidden entries included, linked folders not entered) and recorded under
// their own path, only files of an accepted type by name, no animated GIF, no path twice.
struct Intake
{
    QStringList pathsToProcess;
    QMap<QString, QString> rootFoldersDictionary;
};

bool isAccepted(const QString &path)
{
    const std::optional<QString> type = platform::FileTypes::typeOfFileName(path);
    if (!type || QFileInfo(path).isDir())
        return false;
    const auto supported = allCases<KVFileUTI>();
    if (std::none_of(
            supported.begin(), supported.end(), [&](KVFileUTI uti) { return rawValue(uti) == *type; }))
        return false;
    return *type != rawValue(KVFileUTI::gif) || AppDelegate::gifFrameCount(path).value_or(1) < 2;
}

Intake takeIn(const QStringList &paths)
{
    Intake intake;
    QSet<QString> taken;
    const auto consider = [&](const QString &file) {
        if (isAccepted(file) && !taken.contains(file)) {
            taken.insert(file);
            intake.pathsToProcess << file;
        }
    };
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            std::fprintf(stderr, "korvane-batch: no such file or folder: %s\n", qPrintable(path));
            continue;
        }
        if (!info.isDir()) {
            consider(path);
            continue;
        }
        const QString folder = platform::Files::withoutTrailingSlashes(path);
        QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString entry = entries.next();
            intake.rootFoldersDictionary.insert(folder, folder);
            consider(entry);
        }
    }
    return intake;
}

} // namespace

int main(int argc, char **argv)
{
    // One line per photo, flushed as it is printed: a reader at the other end of a pipe has every
    // result so far even when this process is killed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::optional<Arguments> arguments = parseArguments(application.arguments().mid(1));
    if (!arguments) {
        std::fprintf(stderr,
            "usage: korvane-batch --preset FILE [--preset-key KEY] --output DIR [--width N] PATH...\n");
        return 2;
    }
    const std::optional<QVariantMap> store = platform::plist::dictionary(
        platform::PropertyList::readFile(arguments->presetFile).value_or(QVariant()));
    const std::optional<QVariantMap> preset =
        store ? platform::plist::dictionary(store->value(arguments->presetKey)) : std::nullopt;
    if (!preset) {
        std::fprintf(stderr, "korvane-batch: %s holds no preset \"%s\"\n", qPrintable(arguments->presetFile),
            qPrintable(arguments->presetKey));
        return 2;
    }
    const QString outputFolder = QFileInfo(arguments->outputFolder).absoluteFilePath();
    if (!QDir().mkpath(outputFolder)) {
        std::fprintf(stderr, "korvane-batch: cannot create %s\n", qPrintable(outputFolder));
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    const KVSettings configuration =
        settingsFromPreset(*preset, QFileInfo(arguments->presetFile).absoluteDir());
    Intake intake = takeIn(arguments->paths);
    KVOutputFolder::assignRootFolders(intake.rootFoldersDictionary, outputFolder);
    const std::shared_ptr<const KVBatchSettings> settings =
        KVBatchSettings::snapshot(configuration, intake.rootFoldersDictionary, true);
    const auto reservations = std::make_shared<KVOutputReservations>();
    const qint64 firstSerialNumber =
        settings->renameSettings.isRenameEnabled() ? settings->renameSettings.startingNumber.value_or(0) : 0;

    const qsizetype total = intake.pathsToProcess.size();
    std::vector<std::shared_ptr<KVImageProcessingOperation>> operations(static_cast<size_t>(total));
    qsizetype reported = 0;
    int failed = 0;
    const auto report = [&](qsizetype index, bool success) {
        const QString &source = intake.pathsToProcess[index];
        if (success)
            std::printf("ok %s -> %s\n", qPrintable(source),
                qPrintable(operations[size_t(index)]->outputPath().value_or(QString())));
        else if (const QString reason = operations[size_t(index)]->failureReason(); !reason.isEmpty())
            std::printf("failed %s: %s\n", qPrintable(source), qPrintable(reason));
        else
            std::printf("failed %s\n", qPrintable(source));
        failed += success ? 0 : 1;
        if (++reported == total)
            QCoreApplication::quit();
    };
    platform::OperationQueue queue(arguments->width);
    for (qsizetype i = 0; i < total; ++i) {
        operations[size_t(i)] = std::make_shared<KVImageProcessingOperation>(
            intake.pathsToProcess[i], firstSerialNumber + i, outputFolder, settings, reservations,
            [&report, i] { report(i, true); }, [&report, i] { report(i, false); });
        queue.addOperation(operations[size_t(i)]);
    }
    // Ctrl+C, a kill or a closed terminal stops the batch: running photos are cancelled and their
    // temporary files removed; finished outputs stay.
    bool interrupted = false;
    platform::terminationSignals::watch(&application, [&] {
        interrupted = true;
        queue.cancelAllOperations();
        QCoreApplication::quit();
    });
    if (total > 0)
        QCoreApplication::exec();
    queue.waitUntilAllOperationsAreFinished();
    bench::printSummary(int(total), failed, timer.nsecsElapsed() / 1e9);
    if (interrupted) {
        std::fprintf(stderr, "korvane-batch: interrupted after %lld of %lld photos\n",
            static_cast<long long>(reported), static_cast<long long>(total));
        return 1;
    }
    return 0;
}
