// The file intake of the application delegate: photos and folders from the open panel, from the
// desktop and from drops all end here.
#include "app/AppDelegate.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVOpenPanel.h"
#include "engine/KVFileIntake.h"
#include "model/Localizer.h"
#include "platform/NativePaths.h"
#include "platform/StringFormat.h"

#include <QSet>

#include <algorithm>

namespace {

// The alert names this many of the items left out, then how many more there are.
constexpr qsizetype shownLeftOutCount = 5;

// What was left out that the user would not guess: photos and folders skipped for a reason of
// their own. Files that are not photos go unmentioned, and animated images have their own alert.
QList<KVSkippedPath> unexpectedlyLeftOut(const KVFileIntakeResult &intake)
{
    QList<KVSkippedPath> leftOut;
    for (const KVSkippedPath &skipped : intake.skippedPaths) {
        switch (skipped.reason) {
        case KVSkipReason::notRegularFile:
        case KVSkipReason::unreadableFile:
        case KVSkipReason::unreadableFolder:
        case KVSkipReason::outputFolder:
            leftOut << skipped;
            break;
        case KVSkipReason::notNamedLikePhoto:
        case KVSkipReason::unsupportedType:
        case KVSkipReason::animated:
            break;
        }
    }
    return leftOut;
}

// The first few items left out, each with its reason.
QString leftOutInfo(const QList<KVSkippedPath> &leftOut)
{
    QStringList lines;
    for (const KVSkippedPath &skipped : leftOut.first(std::min(leftOut.size(), shownLeftOutCount))) {
        lines << platform::formatString(text("alert.itemsLeftOut.line"),
            {platform::NativePaths::readable(skipped.path), skipped.description});
    }
    if (leftOut.size() > shownLeftOutCount)
        lines << platform::formatString(
            text("alert.itemsLeftOut.more"), {leftOut.size() - shownLeftOutCount});
    return platform::formatString(text("alert.itemsLeftOut.info"), {lines.join(u'\n')});
}

QString leftOutTitle(qsizetype count)
{
    if (count == 1)
        return text("alert.oneItemLeftOut.title");
    return platform::formatString(text("alert.itemsLeftOut.title"), {count});
}

} // namespace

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

    const QList<KVSkippedPath> leftOut = unexpectedlyLeftOut(intake);
    if (m_pathsToProcess.isEmpty()) {
        // Told why nothing could be added: what was left out, else that nothing was a photo.
        if (!leftOut.isEmpty())
            runAlertWithTitle(
                text("alert.noPhotosAdded.title"), leftOutInfo(leftOut), KVAlertStyle::critical);
        else
            runAlertWithTitle(text("alert.unsupportedFileFormat.title"),
                text("alert.unsupportedFileFormat.info"), KVAlertStyle::critical);
        return;
    }
    const qint64 indexToSelect =
        intake.acceptedPaths.isEmpty() ? qint64(-1) : m_pathsToProcess.indexOf(intake.acceptedPaths.first());
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->showAddedPhotos(indexToSelect);
    if (!leftOut.isEmpty())
        runAlertWithTitle(leftOutTitle(leftOut.size()), leftOutInfo(leftOut), KVAlertStyle::warning);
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
