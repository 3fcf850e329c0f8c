// The file intake of the application delegate: photos and folders from the open panel, from the
// desktop and from drops all end here.
#include "app/AppDelegate.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVOpenPanel.h"
#include "engine/KVFileIntake.h"
#include "model/Localizer.h"

#include <QSet>

namespace {

QString text(const char *key)
{
    return Localizer::localizedStringForKey(QString::fromLatin1(key));
}

} // namespace

void AppDelegate::takeInItems(const QStringList &paths)
{
    if (pathsToProcess.isEmpty() && !rootFoldersDictionary.isEmpty())
        rootFoldersDictionary.clear();

    const KVFileIntakeResult intake = KVFileIntake::takeIn(paths, supportedFileTypes);
    for (auto folder = intake.rootFolders.cbegin(); folder != intake.rootFolders.cend(); ++folder) {
        if (!rootFoldersDictionary.contains(folder.key()))
            rootFoldersDictionary.insert(folder.key(), folder.value());
    }
    if (!intake.refusedAnimations.isEmpty()) {
        runAlertWithTitle(text("alert.animatedFileFound.title"), text("alert.animatedFileFound.info"),
            KVAlertStyle::critical);
    }
    const QSet<QString> listed(pathsToProcess.cbegin(), pathsToProcess.cend());
    for (const QString &path : intake.acceptedPaths) {
        if (!listed.contains(path))
            pathsToProcess.append(path);
    }

    if (pathsToProcess.isEmpty()) {
        runAlertWithTitle(text("alert.unsupportedFileFormat.title"), text("alert.unsupportedFileFormat.info"),
            KVAlertStyle::critical);
        return;
    }
    KVMainEditorViewController *editor = mainEditorVC();
    if (!editor)
        return;
    updateStartButtonState();
    if (editor->btnRemoveFromGallery())
        editor->btnRemoveFromGallery()->setVisible(true);
    const qint64 indexToSelect =
        intake.acceptedPaths.isEmpty() ? qint64(-1) : pathsToProcess.indexOf(intake.acceptedPaths.first());
    if (editor->thumbnailCollectionView())
        editor->thumbnailCollectionView()->deselectAllItems();
    editor->reloadGalleryWithIndexOfItemToSelect(indexToSelect);
}

void AppDelegate::showOpenPanel()
{
    const std::optional<QStringList> chosen = m_openPanelRunner
        ? m_openPanelRunner(supportedFileTypes)
        : KVOpenPanel::chooseItems(supportedFileTypes);
    if (chosen)
        processDraggedOrOpenedItems(*chosen);
}

bool AppDelegate::removeImageAt(qint64 index)
{
    if (index < 0 || index >= pathsToProcess.size())
        return false;
    pathsToProcess.removeAt(index);
    return true;
}

void AppDelegate::setOpenPanelRunner(OpenPanelRunner runner)
{
    m_openPanelRunner = std::move(runner);
}

void AppDelegate::setFolderChooser(FolderChooser chooser)
{
    m_folderChooser = std::move(chooser);
}
