// The batch run of the application delegate: starting a batch into a chosen folder, counting the
// results of its operations, ending it on the success screen, and stopping it with the removal of
// what it wrote.
#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/KVTypedEdits.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVMainEditorWindowController.h"
#include "app/KVNumbrelEvent.h"
#include "app/KVOpenPanel.h"
#include "app/KVProcessingViewController.h"
#include "app/KVSuccessViewController.h"
#include "engine/KVBatchSettings.h"
#include "engine/KVBatchStartCheck.h"
#include "engine/KVImageProcessingOperation.h"
#include "engine/KVOutputFolder.h"
#include "engine/KVOutputReservations.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "platform/FileSystemProbe.h"
#include "platform/Files.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>
#include <QtDebug>

#include <algorithm>

namespace {

/// The least room a batch needs on the output folder's file system, in bytes.
constexpr qint64 minimumFreeSpace = 1000000;

QString text(const char *key)
{
    return Localizer::localizedStringForKey(QString::fromLatin1(key));
}

QString watermarkTypeName(KVWatermarkType type)
{
    switch (type) {
    case KVWatermarkType::text:
        return QStringLiteral("text");
    case KVWatermarkType::image:
        return QStringLiteral("image");
    case KVWatermarkType::datestamp:
        return QStringLiteral("datestamp");
    case KVWatermarkType::script:
        return QStringLiteral("script");
    }
    return QStringLiteral("text");
}

QString resizeTypeName(KVResizeType type)
{
    switch (type) {
    case KVResizeType::byWidth:
        return QStringLiteral("width");
    case KVResizeType::byHeight:
        return QStringLiteral("height");
    case KVResizeType::percentage:
        return QStringLiteral("percent");
    case KVResizeType::freeSize:
        return QStringLiteral("freeSize");
    case KVResizeType::byMaxSize:
        return QStringLiteral("maxSize");
    }
    return QStringLiteral("width");
}

QString outputTypeName(KVFormatSettings::KVOutputType type)
{
    using Type = KVFormatSettings::KVOutputType;
    switch (type) {
    case Type::dontChange:
        return QStringLiteral("dontChange");
    case Type::JPEG:
        return QStringLiteral("jpeg");
    case Type::PNG:
        return QStringLiteral("png");
    case Type::GIF:
        return QStringLiteral("gif");
    case Type::BMP:
        return QStringLiteral("bmp");
    case Type::TIFF:
        return QStringLiteral("tiff");
    }
    return QStringLiteral("dontChange");
}

} // namespace

QStringList AppDelegate::enabledSettingsNames() const
{
    QStringList names;
    if (m_settings.anyWatermarkTakesEffect())
        names << text("outputFolderName.watermark");
    if (m_settings.resizeCounts())
        names << text("outputFolderName.resize");
    if (m_settings.optimizeSettings.isOptimizeEnabled())
        names << text("outputFolderName.optimize");
    if (m_settings.formatSettings.isFormatEnabled())
        names << text("outputFolderName.format");
    if (m_settings.metadataSettings.isMetadataEnabled())
        names << text("outputFolderName.metadata");
    if (m_settings.renameSettings.isRenameEnabled())
        names << text("outputFolderName.rename");
    return names;
}

bool AppDelegate::canStartProcessing() const
{
    return !m_pathsToProcess.isEmpty() && m_settings.changesAnything();
}

std::optional<QString> AppDelegate::chooseOutputFolder()
{
    QString startingFolder;
    if (m_rootFoldersDictionary.size() > 1) {
        if (m_savePath && platform::Files::fileExists(*m_savePath))
            startingFolder = *m_savePath;
        else
            startingFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    } else if (!m_pathsToProcess.isEmpty()) {
        startingFolder = platform::Files::deletingLastPathComponent(m_pathsToProcess.first());
    }
    return m_folderChooser ? m_folderChooser(startingFolder)
                           : KVOpenPanel::chooseOutputFolder(startingFolder);
}

void AppDelegate::startProcessing()
{
    commitTypedEdits();
    if (isProcessing() || !canStartProcessing())
        return;
    // Settings that would run the whole batch for nothing are refused with their reasons before a
    // folder is asked for.
    if (const QStringList problems = KVBatchStartCheck::problems(m_settings, m_pathsToProcess.size());
        !problems.isEmpty()) {
        runAlertWithTitle(text("alert.batchCannotStart.title"), problems.join(u'\n'), KVAlertStyle::critical);
        return;
    }

    const std::optional<QString> chosen = chooseOutputFolder();
    if (!chosen || chosen->isEmpty())
        return;
    const QString chosenFolder = platform::Files::withoutTrailingSlashes(*chosen);
    const platform::FileSystemProbe &probe = platform::FileSystemProbe::current();
    if (!probe.isWritableFileAtPath(chosenFolder)) {
        runAlertWithTitle(text("alert.noWritePermissions.title"), text("alert.noWritePermissions.info"),
            KVAlertStyle::critical);
        return;
    }
    if (const std::optional<qint64> free = probe.freeSpaceAtPath(chosenFolder);
        free && *free < minimumFreeSpace) {
        runAlertWithTitle(text("alert.notEnoughDiskSpace.title"), text("alert.notEnoughDiskSpace.info"),
            KVAlertStyle::critical);
        return;
    }
    if (!m_savePath || *m_savePath != chosenFolder) {
        m_savePath = chosenFolder;
        presetChanged();
    }

    auto reservations = std::make_shared<KVOutputReservations>();
    const std::optional<QString> outputFolder =
        KVOutputFolder::outputFolder(chosenFolder, enabledSettingsNames(), *reservations);
    if (!outputFolder) {
        runAlertWithTitle(text("alert.noWritePermissions.title"), text("alert.noWritePermissions.info"),
            KVAlertStyle::critical);
        return;
    }
    KVOutputFolder::assignRootFolders(m_rootFoldersDictionary, *outputFolder);

    const int width = batchQueueWidth(m_defaults);
    const bool softwareRenderer = m_defaults.boolForKey(rawValue(KVUserDefaultsKeys::useSoftwareRenderer));
    qCInfo(lcApp).noquote() << QStringLiteral(
        "Use software renderer: %1, max concurrent operation count: %2.")
                                   .arg(softwareRenderer ? QStringLiteral("true") : QStringLiteral("false"))
                                   .arg(width);
    m_batch.setMaxConcurrentOperationCount(width);
    sendBatchStatistics();

    // Every operation reads this copy of the settings; edits made while the batch runs cannot
    // reach it.
    const std::shared_ptr<const KVBatchSettings> settings = KVBatchSettings::snapshot(
        m_settings, m_rootFoldersDictionary, m_defaults.boolForKey(rawValue(KVUserDefaultsKeys::cmEnabled)));
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->setEditingLocked(true);
    m_batch.start(m_pathsToProcess, settings, *outputFolder, reservations,
        KVBatchStartCheck::firstSerialNumber(*settings));
    m_mainEditorController->showViewWithTag(KVViewTag::processing);
}

void AppDelegate::sendBatchStatistics() const
{
    const KVWatermarkList &watermarks = m_settings.watermarks;
    const KVResizeSettings &resizeSettings = m_settings.resizeSettings;
    const KVMetadataSettings &metadataSettings = m_settings.metadataSettings;
    const KVFormatSettings &formatSettings = m_settings.formatSettings;
    using P = KVNumbrelEventParameterName;
    sendUsageEvent(KVNumbrelEvent::processFiles,
        {{P::count, qint64(m_pathsToProcess.size())}, {P::watermarkCount, qint64(watermarks.size())}});
    if (watermarks.isEmpty())
        sendUsageEvent(
            KVNumbrelEvent::watermark, {{P::state, 0}, {P::type, QStringLiteral("text")}, {P::lockSize, 0}});
    for (const std::shared_ptr<KVWatermark> &watermark : watermarks) {
        if (!watermark)
            continue;
        sendUsageEvent(KVNumbrelEvent::watermark,
            {{P::state, 1}, {P::type, watermarkTypeName(watermark->type())},
                {P::lockSize, watermark->adjustsSizeProportionallyToImage() ? 1 : 0}});
    }
    sendUsageEvent(KVNumbrelEvent::resize,
        {{P::state, resizeSettings.isResizeEnabled() ? 1 : 0},
            {P::type, resizeTypeName(resizeSettings.resizeType)},
            {P::dontEnlarge, resizeSettings.dontEnlargeSmallerImages ? 1 : 0}});
    sendUsageEvent(
        KVNumbrelEvent::optimize, {{P::state, m_settings.optimizeSettings.isOptimizeEnabled() ? 1 : 0}});
    using Options = KVMetadataSettings::KVMetadataOptions;
    const Options kept = metadataSettings.metadataOptions;
    sendUsageEvent(KVNumbrelEvent::metadata,
        {{P::state, metadataSettings.isMetadataEnabled() ? 1 : 0},
            {P::gps, kept.contains(Options::gps()) ? 1 : 0},
            {P::camera, kept.contains(Options::camera()) ? 1 : 0},
            {P::copyright, kept.contains(Options::copyright()) ? 1 : 0},
            {P::all, kept.rawValue == Options::all().rawValue ? 1 : 0}});
    const bool converts = formatSettings.isFormatEnabled()
        && formatSettings.fileType != KVFormatSettings::KVOutputType::dontChange;
    sendUsageEvent(KVNumbrelEvent::convert,
        {{P::state, converts ? 1 : 0},
            {P::format,
                formatSettings.isFormatEnabled() ? outputTypeName(formatSettings.fileType)
                                                 : QStringLiteral("dontChange")}});
    sendUsageEvent(KVNumbrelEvent::rename, {{P::state, m_settings.renameSettings.isRenameEnabled() ? 1 : 0}});
}

void AppDelegate::didFinishProcessing(const QString &path, bool successfully)
{
    m_batch.reportResult(m_batch.batchNumber(), path, successfully);
}

void AppDelegate::batchProgressed(qint64 processed, qint64 total)
{
    if (KVProcessingViewController *processing = m_mainEditorController->processingVC())
        processing->updateProgress(processed, total);
}

void AppDelegate::batchFinished(qint64 total, qint64 failed, const QString &outputDirectoryPath)
{
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->setEditingLocked(false);
    m_mainEditorController->showViewWithTag(KVViewTag::success);
    if (KVSuccessViewController *success = m_mainEditorController->successVC())
        success->updateTotalCount(total, failed, outputDirectoryPath);
}

void AppDelegate::cancelProcessing()
{
    doCancelProcessing();
    m_batch.reset();
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->setEditingLocked(false);
    m_mainEditorController->showViewWithTag(KVViewTag::editor);
    updateStartButtonState();
}

void AppDelegate::doCancelProcessing()
{
    m_batch.cancel();
}

void AppDelegate::removeCompletedFiles()
{
    if (m_batch.outputDirectoryPath() && m_batch.outputReservations())
        m_batch.outputReservations()->removeCreatedItems();
}

void AppDelegate::keepOnlyFailedPhotos()
{
    m_pathsToProcess = m_batch.failedToProcessPaths();
    m_rootFoldersDictionary.clear();
}
