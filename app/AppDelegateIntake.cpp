// The file intake of the application delegate: photos and folders from the open panel, from the
// desktop and from drops all end here.
#include "app/AppDelegate.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVOpenPanel.h"
#include "model/KVFileUTI.h"
#include "model/Localizer.h"
#include "platform/FileTypes.h"
#include "platform/Files.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace {

QString text(const char *key)
{
    return Localizer::localizedStringForKey(QString::fromLatin1(key));
}

/// One call of the intake: what it has added and whether it has told the user about animations.
class Intake
{
public:
    Intake(AppDelegate &delegate)
        : m_delegate(delegate)
        , m_listed(delegate.pathsToProcess.cbegin(), delegate.pathsToProcess.cend())
    { }

    void takePath(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return;
        if (info.isDir())
            takeFolder(path);
        else
            considerFile(path);
    }

    std::optional<QString> firstAccepted() const { return m_firstAccepted; }

private:
    void takeFolder(const QString &path)
    {
        // The folder is recorded as it was handed in, less trailing slashes, so that its photos'
        // paths begin with it.
        const QString folder = platform::Files::withoutTrailingSlashes(path);
        // Every depth, hidden entries included; linked folders are not entered, so a link that
        // points back up cannot make the walk endless.
        QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString entry = entries.next();
            if (!m_delegate.rootFoldersDictionary.contains(folder))
                m_delegate.rootFoldersDictionary.insert(folder, folder);
            considerFile(entry);
        }
    }

    void considerFile(const QString &path)
    {
        const std::optional<QString> type = platform::FileTypes::typeOfFileName(path);
        if (!type || !m_delegate.supportedFileTypes.contains(*type))
            return;
        if (QFileInfo(path).isDir())
            return; // a folder named like a photo
        if (*type == rawValue(KVFileUTI::gif)) {
            const std::optional<int> frames = AppDelegate::gifFrameCount(path);
            if (frames && *frames >= 2) {
                tellAboutAnimation();
                return;
            }
        }
        accept(path);
    }

    void tellAboutAnimation()
    {
        if (m_animationShown)
            return;
        m_animationShown = true;
        m_delegate.runAlertWithTitle(text("alert.animatedFileFound.title"),
            text("alert.animatedFileFound.info"), KVAlertStyle::critical);
    }

    void accept(const QString &path)
    {
        if (!m_firstAccepted)
            m_firstAccepted = path;
        if (m_listed.contains(path))
            return;
        m_listed.insert(path);
        m_delegate.pathsToProcess.append(path);
    }

    AppDelegate &m_delegate;
    QSet<QString> m_listed;
    std::optional<QString> m_firstAccepted;
    bool m_animationShown = false;
};

} // namespace

std::optional<int> AppDelegate::gifFrameCount(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return std::nullopt;
    // The reader answers 0 when it cannot count, which is no frame count at all.
    const int count = reader.imageCount();
    if (count <= 0)
        return std::nullopt;
    return count;
}

void AppDelegate::takeInItems(const QStringList &paths)
{
    if (pathsToProcess.isEmpty() && !rootFoldersDictionary.isEmpty())
        rootFoldersDictionary.clear();

    Intake intake(*this);
    for (const QString &path : paths)
        intake.takePath(path);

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
        intake.firstAccepted() ? pathsToProcess.indexOf(*intake.firstAccepted()) : qint64(-1);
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
