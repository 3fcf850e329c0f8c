#include "engine/KVFileIntake.h"

#include "model/KVFileUTI.h"
#include "platform/FileTypes.h"
#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace {

/// One call of the intake: what it has taken so far.
class Intake
{
public:
    explicit Intake(const QStringList &supportedTypes)
        : m_supportedTypes(supportedTypes)
    { }

    void takePath(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            m_result.missingPaths.append(path);
        else if (info.isDir())
            takeFolder(path);
        else
            considerFile(path, true);
    }

    KVFileIntakeResult result() const { return m_result; }

private:
    void takeFolder(const QString &path)
    {
        // The folder is recorded as it was handed in, less trailing slashes, so that its photos'
        // paths begin with it.
        const QString folder = platform::Files::withoutTrailingSlashes(path);
        walk(folder, folder);
    }

    // Every entry at every depth, each folder's entries by name and a subfolder's right after its
    // own name, so that the list (and the numbers a rename gives) does not follow the order the
    // file system happens to keep. Linked folders are not entered: a link loop cannot trap it.
    void walk(const QString &root, const QString &folder)
    {
        const QDir listing(folder);
        const QFileInfoList entries = listing.entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const QString entryPath = listing.filePath(entry.fileName());
            m_result.rootFolders.insert(root, root);
            considerFile(entryPath, false);
            if (entry.isDir() && !entry.isSymLink())
                walk(root, entryPath);
        }
    }

    // A file handed in by name is reported when it is not taken; one met in a folder only when it
    // is named like a photo.
    void considerFile(const QString &path, bool handedIn)
    {
        const auto skip = [&](const QString &reason) { m_result.skippedPaths.append({path, reason}); };
        const std::optional<QString> type = platform::FileTypes::typeOfFileName(path);
        if (QFileInfo(path).isDir())
            return; // a folder named like a photo
        if (!type) {
            if (handedIn)
                skip(QStringLiteral("not named like a photo of a type Korvane processes"));
            return;
        }
        if (!m_supportedTypes.contains(*type)) {
            skip(QStringLiteral("Korvane does not process .%1 files")
                     .arg(platform::Files::pathExtension(path).toLower()));
            return;
        }
        if (!platform::Files::isRegularFile(path)) {
            skip(QStringLiteral("not a regular file"));
            return;
        }
        if (*type == rawValue(KVFileUTI::gif)) {
            const std::optional<int> frames = KVFileIntake::gifFrameCount(path);
            if (frames && *frames >= 2) {
                m_result.refusedAnimations.append(path);
                skip(QStringLiteral("an animated GIF"));
                return;
            }
        }
        // The same file under another spelling ("./x", "//x", a link to it) is taken once.
        const QString identity = QFileInfo(path).canonicalFilePath();
        if (m_taken.contains(identity))
            return;
        m_taken.insert(identity);
        m_result.acceptedPaths.append(path);
    }

    const QStringList &m_supportedTypes;
    KVFileIntakeResult m_result;
    QSet<QString> m_taken;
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

KVFileIntakeResult takeIn(const QStringList &paths, const QStringList &supportedTypes)
{
    Intake intake(supportedTypes);
    for (const QString &path : paths)
        intake.takePath(path);
    return intake.result();
}

std::optional<int> gifFrameCount(const QString &path)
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

} // namespace KVFileIntake
