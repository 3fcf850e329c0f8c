// The file intake of the application delegate: photos and folders from the open panel, from the
// desktop and from drops all end here.
#include "app/AppDelegate.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVOpenPanel.h"
#include "engine/KVFileIntake.h"
#include "model/Localizer.h"

#include <QSet>

void AppDelegate::takeInItems(const QStringList &paths)
{
    if (m_pathsToProcess.isEmpty() && !m_rootFoldersDictionary.isEmpty())
        m_rootFoldersDictionary.clear();

    const KVFileIntakeResult intake = KVFileIntake::takeIn(paths, m_supportedFileTypes);
    for (auto folder = intake.rootFolders.cbegin(); folder != intake.rootFolders.cend(); ++folder) {
        if (!m_rootFoldersDictionary.contains(folder.key()))
            m_rootFoldersDictionary.insert(folder.key(), folder.value());
    }
    if (!intake.refusedAnimations.isEmpty()) {
        runAlertWithTitle(text("alert.animatedFileFound.title"), text("alert.animatedFileFound.info"),
            KVAlertStyle::critical);
    }
    const QSet<QString> listed(m_pathsToProcess.cbegin(), m_pathsToProcess.cend());
    for (const QString &path : intake.acceptedPaths) {
        if (!listed.contains(path))
            m_pathsToProcess.append(path);
    }

    if (m_pathsToProcess.isEmpty()) {
        runAlertWithTitle(text("alert.unsupportedFileFormat.title"), text("alert.unsupportedFileFormat.info"),
            KVAlertStyle::critical);
        return;
    }
    const qint64 indexToSelect =
        intake.acceptedPaths.isEmpty() ? qint64(-1) : m_pathsToProcess.indexOf(intake.acceptedPaths.first());
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->showAddedPhotos(indexToSelect);
}

void AppDelegate::showOpenPanel()
{
    const std::optional<QStringList> chosen = m_openPanelRunner
        ? m_openPanelRunner(m_supportedFileTypes)
        : KVOpenPanel::chooseItems(m_supportedFileTypes);
    if (chosen)
        processDraggedOrOpenedItems(*chosen);
}

bool AppDelegate::removeImageAt(qint64 index)
{
    if (index < 0 || index >= m_pathsToProcess.size())
        return false;
    m_pathsToProcess.removeAt(index);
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
