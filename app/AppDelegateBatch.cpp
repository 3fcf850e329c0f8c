// The batch run of the application delegate: starting a batch into a chosen folder, counting the
// results of its operations, ending it on the success screen, and stopping it with the removal of
// what it wrote.
#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/KVTypedEdits.h"

#include "app/KVBatchStatistics.h"
#include "app/KVMainEditorViewController.h"
#include "app/KVMainEditorWindowController.h"
#include "app/KVOpenPanel.h"
#include "app/KVProcessingViewController.h"
#include "app/KVSuccessViewController.h"
#include "app/KVUserInputBlock.h"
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

} // namespace

// Works out what a batch run needs, then starts it, follows it and stops it, all through the
// shared m_batch object. startProcessing checks the settings, asks for a folder and checks it,
// then builds the output folder and its reservations, takes a snapshot of the settings, locks the
// editor and starts m_batch. While the batch runs, its progress goes to the processing view and
// each photo's outcome goes back into m_batch. batchFinished unlocks the editor and shows the
// success screen, while cancelProcessing and stopProcessing halt the batch, reset it and unlock
// the editor. m_pathsToProcess, m_rootFoldersDictionary and m_savePath are read and rewritten
// along the way.
QStringList AppDelegate::enabledSettingsNames() const
{
    // The order of the checks fixes the order of the names: with watermark and rename enabled the
    // list is the watermark label, then the rename label. With nothing enabled it is empty.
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

// An empty photo list is enough to return false, whatever the settings say.
bool AppDelegate::canStartProcessing() const
{
    return !m_pathsToProcess.isEmpty() && m_settings.changesAnything();
}

std::optional<QString> AppDelegate::chooseOutputFolder()
{
    QString startingFolder;
    // With more than one root folder, the last save path is offered if it still exists, otherwise
    // the Desktop.
    if (m_rootFoldersDictionary.size() > 1) {
        if (m_savePath && platform::Files::fileExists(*m_savePath))
            startingFolder = *m_savePath;
        else
            startingFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    } else if (!m_pathsToProcess.isEmpty()) {
        // With one root folder or none, the parent of the first photo is offered; for example
        // /a/b/p.jpg gives /a/b. With no photos the starting folder stays empty.
        startingFolder = platform::Files::deletingLastPathComponent(m_pathsToProcess.first());
    }
    // A chooser installed with setFolderChooser takes the place of the open panel.
    return m_folderChooser ? m_folderChooser(startingFolder)
                           : KVOpenPanel::chooseOutputFolder(startingFolder);
}

void AppDelegate::startProcessing()
{
    // Edits still pending are committed before canStartProcessing and the checks read m_settings.
    commitTypedEdits();
    // A second start while a batch runs does nothing.
    if (isProcessing() || !canStartProcessing())
        return;
    // Settings that would run the whole batch for nothing are refused with their reasons before a
    // folder is asked for. Decoding a large watermark picture for the check takes a moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList problems = KVBatchStartCheck::problems(m_settings, m_pathsToProcess.size());
    QGuiApplication::restoreOverrideCursor();
    if (!problems.isEmpty()) {
        // Each problem found takes one line of the alert.
        runAlertWithTitle(text("alert.batchCannotStart.title"), problems.join(u'\n'), KVAlertStyle::critical);
        return;
    }

    const std::optional<QString> chosen = chooseOutputFolder();
    // No folder or an empty one ends the start here, before anything has been changed.
    if (!chosen || chosen->isEmpty())
        return;
    // Trailing slashes are stripped, so "/out/" and "/out" compare equal against m_savePath below.
    const QString chosenFolder = platform::Files::withoutTrailingSlashes(*chosen);
    const platform::FileSystemProbe &probe = platform::FileSystemProbe::current();
    if (!probe.isWritableFileAtPath(chosenFolder)) {
        runAlertWithTitle(text("alert.noWritePermissions.title"), text("alert.noWritePermissions.info"),
            KVAlertStyle::critical);
        return;
    }
    // Only a known free space below minimumFreeSpace blocks the start; when the space cannot be
    // found out, the batch goes ahead.
    if (const std::optional<qint64> free = probe.freeSpaceAtPath(chosenFolder);
        free && *free < minimumFreeSpace) {
        runAlertWithTitle(text("alert.notEnoughDiskSpace.title"), text("alert.notEnoughDiskSpace.info"),
            KVAlertStyle::critical);
        return;
    }
    // The folder is remembered, and the preset marked changed, only when it differs from the last
    // one.
    if (!m_savePath || *m_savePath != chosenFolder) {
        m_savePath = chosenFolder;
        presetChanged();
    }

    // The reservations are shared with m_batch, and removeCompletedFiles later reaches them
    // through outputReservations().
    auto reservations = std::make_shared<KVOutputReservations>();
    const std::optional<QString> outputFolder =
        KVOutputFolder::outputFolder(chosenFolder, enabledSettingsNames(), *reservations);
    // When no output folder can be made, the user sees the same alert as for a folder that cannot
    // be written.
    if (!outputFolder) {
        runAlertWithTitle(text("alert.noWritePermissions.title"), text("alert.noWritePermissions.info"),
            KVAlertStyle::critical);
        return;
    }
    // This must come before the snapshot below, so that the snapshot's root folders carry the
    // output folder.
    KVOutputFolder::assignRootFolders(m_rootFoldersDictionary, *outputFolder);

    const int width = batchQueueWidth(m_defaults);
    const bool softwareRenderer = m_defaults.boolForKey(rawValue(KVUserDefaultsKeys::useSoftwareRenderer));
    qCInfo(lcApp).noquote() << QStringLiteral(
        "Use software renderer: %1, max concurrent operation count: %2.")
                                   .arg(softwareRenderer ? QStringLiteral("true") : QStringLiteral("false"))
                                   .arg(width);
    // The width comes from the defaults and is set before start, so the new batch runs at most
    // that many operations at once.
    m_batch.setMaxConcurrentOperationCount(width);
    sendBatchStatistics(m_settings, m_pathsToProcess.size());

    // Every operation reads this copy of the settings; edits made while the batch runs cannot
    // reach it.
    const std::shared_ptr<const KVBatchSettings> settings = KVBatchSettings::snapshot(
        m_settings, m_rootFoldersDictionary, m_defaults.boolForKey(rawValue(KVUserDefaultsKeys::cmEnabled)));
    // The editor stays locked until batchFinished or stopProcessing unlocks it.
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->setEditingLocked(true);
    // The first serial number is read from the snapshot, not from the live settings.
    m_batch.start(m_pathsToProcess, settings, *outputFolder, reservations,
        KVBatchStartCheck::firstSerialNumber(*settings));
    m_mainEditorController->showViewWithTag(KVViewTag::processing);
}

void AppDelegate::didFinishProcessing(const KVPhotoOutcome &outcome)
{
    m_batch.reportResult(m_batch.batchNumber(), outcome);
}

void AppDelegate::batchProgressed(qint64 processed, qint64 total)
{
    // Without a processing view, the progress is dropped.
    if (KVProcessingViewController *processing = m_mainEditorController->processingVC())
        processing->updateProgress(processed, total);
}

void AppDelegate::batchFinished(qint64 total, qint64 failed, const QString &outputDirectoryPath)
{
    // The editor is unlocked before the success screen takes over.
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->setEditingLocked(false);
    m_mainEditorController->showViewWithTag(KVViewTag::success);
    if (KVSuccessViewController *success = m_mainEditorController->successVC())
        success->updateTotalCount(total, failed, outputDirectoryPath);
}

void AppDelegate::cancelProcessing()
{
    // Once a stop is under way, neither cancelProcessing nor stopProcessing does anything more.
    if (m_batch.isStopping())
        return;
    stopProcessing();
    m_mainEditorController->showViewWithTag(KVViewTag::editor);
}

void AppDelegate::stopProcessing()
{
    if (m_batch.isStopping())
        return;
    // The window goes on repainting while the photos in hand come to a stop; meanwhile it shows
    // that it is stopping and takes no command, and what the user clicks or types is dropped.
    if (KVProcessingViewController *processing = m_mainEditorController->processingVC())
        processing->showStopping();
    {
        // The input block and the busy cursor last only for the cancel; both end at the closing
        // brace, before reset.
        const KVUserInputBlock block;
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        doCancelProcessing();
        QGuiApplication::restoreOverrideCursor();
    }
    // The batch is reset only after cancel has returned; then the editor is unlocked and the start
    // button updated.
    m_batch.reset();
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->setEditingLocked(false);
    updateStartButtonState();
}

void AppDelegate::doCancelProcessing()
{
    m_batch.cancel();
}

void AppDelegate::removeCompletedFiles()
{
    // This needs both an output folder and reservations; without them nothing is removed.
    if (m_batch.outputDirectoryPath() && m_batch.outputReservations())
        m_batch.outputReservations()->removeCreatedItems();
}

void AppDelegate::keepOnlyFailedPhotos()
{
    // Only the photos that failed stay in the list, and the root folders are cleared along with
    // the rest.
    m_pathsToProcess = m_batch.failedToProcessPaths();
    m_rootFoldersDictionary.clear();
}
