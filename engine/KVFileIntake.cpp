#include "engine/KVFileIntake.h"

#include "engine/KVOutputFolder.h"
#include "model/KVFileUTI.h"
#include "model/Localizer.h"
#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/StringFormat.h"

#include <QFile>
#include <QImageReader>
#include <QPair>
#include <QSet>

namespace {

const char *descriptionKey(KVSkipReason reason)
{
    switch (reason) {
    case KVSkipReason::notNamedLikePhoto:
        break;
    case KVSkipReason::unsupportedType:
        return "intake.skipped.unsupportedType";
    case KVSkipReason::animated:
        return "intake.skipped.animated";
    case KVSkipReason::notRegularFile:
        return "intake.skipped.notRegularFile";
    case KVSkipReason::unreadableFile:
        return "intake.skipped.unreadableFile";
    case KVSkipReason::unreadableFolder:
        return "intake.skipped.unreadableFolder";
    case KVSkipReason::outputFolder:
        return "intake.skipped.outputFolder";
    }
    return "intake.skipped.notNamedLikePhoto";
}

/// One call of the intake: what it has taken so far.
class Intake
{
public:
    Intake(const QStringList &supportedTypes, const QStringList &outputFolders)
        : m_supportedTypes(supportedTypes)
    {
        for (const QString &folder : outputFolders) {
            if (const std::optional<platform::Files::FileStatus> found = platform::Files::status(folder))
                m_outputFolders.insert(identity(*found));
        }
    }

    void takePath(const QString &path)
    {
        const std::optional<platform::Files::FileStatus> found = platform::Files::status(path);
        if (!found)
            m_result.missingPaths.append(path);
        else if (found->isFolder)
            takeFolder(path);
        else
            considerFile(path, *found, true);
    }

    KVFileIntakeResult result() const { return m_result; }

private:
    using Identity = QPair<quint64, quint64>;

    static Identity identity(const platform::Files::FileStatus &status)
    {
        return {status.device, status.inode};
    }

    void takeFolder(const QString &path)
    {
        // The folder is recorded as it was handed in, less trailing slashes, so that its photos'
        // paths begin with it. An output folder handed in is taken whole, the output folders in it
        // included.
        const QString folder = platform::Files::withoutTrailingSlashes(path);
        walk(folder, folder, KVOutputFolder::isMadeForOutput(folder));
    }

    // Every entry at every depth, each folder's entries by name and a subfolder's right after its
    // own name, so that the list (and the numbers a rename gives) does not follow the order the
    // file system happens to keep. Linked folders are not entered: a link loop cannot trap it.
    void walk(const QString &root, const QString &folder, bool takesOutputs)
    {
        QString unlisted;
        const QStringList names = platform::Files::folderEntries(folder, &unlisted);
        if (!unlisted.isEmpty())
            skip(folder, KVSkipReason::unreadableFolder, {unlisted});
        for (const QString &name : names) {
            const QString entryPath = platform::Files::appendingPathComponent(folder, name);
            m_result.rootFolders.insert(root, root);
            const std::optional<platform::Files::FileStatus> found = platform::Files::status(entryPath);
            if (!found)
                continue;
            if (!found->isFolder)
                considerFile(entryPath, *found, false);
            else if (found->isSymbolicLink)
                continue;
            else if (isOutputFolder(entryPath, *found, takesOutputs))
                skip(entryPath, KVSkipReason::outputFolder);
            else
                walk(root, entryPath, takesOutputs);
        }
    }

    // The folders Korvane writes into are not its input: earlier outputs would be processed
    // again. These are the output folders of the batch to come and the ones Korvane made before.
    bool isOutputFolder(
        const QString &path, const platform::Files::FileStatus &status, bool takesOutputs) const
    {
        return m_outputFolders.contains(identity(status))
            || (!takesOutputs && KVOutputFolder::isMadeForOutput(path));
    }

    // A file handed in by name is reported when it is not taken; one met in a folder only when it
    // is named like a photo.
    void considerFile(const QString &path, const platform::Files::FileStatus &status, bool handedIn)
    {
        if (status.isFolder)
            return; // a folder named like a photo
        const std::optional<QString> type = platform::FileTypes::typeOfFileName(path);
        if (!type) {
            if (handedIn)
                skip(path, KVSkipReason::notNamedLikePhoto);
            return;
        }
        if (!m_supportedTypes.contains(*type)) {
            skip(path, KVSkipReason::unsupportedType, {platform::Files::pathExtension(path).toLower()});
            return;
        }
        if (!status.isRegularFile) {
            skip(path, KVSkipReason::notRegularFile);
            return;
        }
        if (QString unreadable; !platform::Files::canOpenRegularFile(path, &unreadable)) {
            skip(path, KVSkipReason::unreadableFile, {unreadable});
            return;
        }
        if (*type == rawValue(KVFileUTI::gif)) {
            const std::optional<int> frames = KVFileIntake::gifFrameCount(path);
            if (frames && *frames >= 2) {
                m_result.refusedAnimations.append(path);
                skip(path, KVSkipReason::animated);
                return;
            }
        }
        // The same file under another spelling ("./x", "//x", a link to it) is taken once.
        if (m_taken.contains(identity(status)))
            return;
        m_taken.insert(identity(status));
        m_result.acceptedPaths.append(path);
    }

    void skip(const QString &path, KVSkipReason reason, const QVariantList &details = {})
    {
        m_result.skippedPaths.append(
            {path, reason, platform::formatString(text(descriptionKey(reason)), details)});
    }

    const QStringList &m_supportedTypes;
    KVFileIntakeResult m_result;
    QSet<Identity> m_taken;
    QSet<Identity> m_outputFolders;
};

} // namespace

namespace KVFileIntake {

QStringList supportedFileTypes()
{
    QStringList types;
    for (KVFileUTI type : allCases<KVFileUTI>())
        types << rawValue(type);
    return types;
}

KVFileIntakeResult takeIn(
    const QStringList &paths, const QStringList &supportedTypes, const QStringList &outputFolders)
{
    Intake intake(supportedTypes, outputFolders);
    for (const QString &path : paths)
        intake.takePath(path);
    return intake.result();
}

std::optional<int> gifFrameCount(const QString &path)
{
    const std::unique_ptr<QFile> file = platform::Files::openRegularFile(path);
    if (!file)
        return std::nullopt;
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return std::nullopt;
    // The reader answers 0 when it cannot count, which is no frame count at all.
    const int count = reader.imageCount();
    if (count <= 0)
        return std::nullopt;
    return count;
}

} // namespace KVFileIntake
