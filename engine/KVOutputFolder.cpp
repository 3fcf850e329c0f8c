/*
 * Decides where a batch writes and marks the folders it creates with a hidden empty file.
 * `outputFolder` first clears temporaries left by killed batches, then uses the chosen folder when
 * it looks empty, or else creates a uniquely named sub-folder through the reservations. The mark
 * is what `isMadeForOutput`, `removeIfEmpty` and the leftover search rely on to tell these folders
 * from the user's.
 */
#include "engine/KVOutputFolder.h"

#include "engine/KVOutputReservations.h"
#include "platform/Files.h"
#include "platform/NativePaths.h"
#include "platform/TemporaryOutputFile.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace KVOutputFolder {

namespace {

QString markPath(const QString &folder)
{
    return platform::Files::appendingPathComponent(folder, QLatin1String(markName));
}

} // namespace

void markAsMadeForOutput(const QString &folder)
{
    // Without O_TRUNC or O_EXCL an existing mark is opened and left as it is. O_NOFOLLOW makes the
    // open fail at a symbolic link. The descriptor is closed at once, and a failed open is
    // ignored.
    const int descriptor = ::open(platform::NativePaths::toNative(markPath(folder)).constData(),
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        ::close(descriptor);
}

bool isMadeForOutput(const QString &folder)
{
    const std::optional<platform::Files::FileStatus> mark = platform::Files::status(markPath(folder), false);
    // Only a regular file counts as the mark; a folder with that name does not.
    return mark && mark->isRegularFile;
}

bool removeIfEmpty(const QString &folder)
{
    const QStringList entries = platform::Files::folderEntries(folder);
    // The folder is removed only when it is empty or holds nothing but the mark.
    if (!entries.isEmpty() && entries != QStringList {QLatin1String(markName)})
        return false;
    platform::Files::removeFile(markPath(folder));
    return platform::Files::removeFolder(folder);
}

namespace {

// Inside an output folder every folder is searched: the ones made on the way to a deeper output
// folder carry no mark of their own.
int removeLeftoversBelow(const QString &folder, bool insideOutput)
{
    int removed = platform::TemporaryOutputFile::removeLeftovers(folder);
    for (const QString &name : platform::Files::folderEntries(folder)) {
        const QString path = platform::Files::appendingPathComponent(folder, name);
        const std::optional<platform::Files::FileStatus> found = platform::Files::status(path, false);
        // Below the top, an unmarked folder is searched only when it lies inside an output folder.
        if (found && found->isFolder && (insideOutput || isMadeForOutput(path)))
            removed += removeLeftoversBelow(path, true);
    }
    return removed;
}

} // namespace

int removeLeftoverTemporaries(const QString &folder)
{
    return removeLeftoversBelow(folder, isMadeForOutput(folder));
}

QString joinedName(const QStringList &settingNames)
{
    if (settingNames.isEmpty())
        return QStringLiteral("[unchanged]");
    // {"Watermark", "Resize/Crop"} gives "[Watermark + Resize-Crop]".
    QString joined = QLatin1Char('[') + settingNames.join(QStringLiteral(" + ")) + QLatin1Char(']');
    joined.replace(QLatin1Char('/'), QLatin1Char('-'));
    return joined;
}

bool holdsVisibleItems(const QString &folder)
{
    // Hidden items (a leading dot) do not count: a folder holding only those is used directly.
    const QStringList entries = platform::Files::folderEntries(folder);
    return std::any_of(
        entries.cbegin(), entries.cend(), [](const QString &name) { return !name.startsWith(u'.'); });
}

std::optional<QString> outputFolder(
    const QString &chosenFolder, const QStringList &settingNames, KVOutputReservations &reservations)
{
    removeLeftoverTemporaries(chosenFolder);
    // A folder holding only hidden items, or one that cannot be listed, is used as it is.
    if (!holdsVisibleItems(chosenFolder))
        return chosenFolder;
    const QString name = joinedName(settingNames);
    QString candidate = platform::Files::appendingPathComponent(chosenFolder, name);
    // Any existing item with the name, file or folder, moves on to "<name> 2", then "<name> 3".
    for (int counter = 2; platform::Files::fileExists(candidate); ++counter)
        candidate = platform::Files::appendingPathComponent(
            chosenFolder, QStringLiteral("%1 %2").arg(name).arg(counter));
    if (!reservations.createFolderIfNeeded(candidate))
        return std::nullopt;
    return candidate;
}

void assignRootFolders(QMap<QString, QString> &rootFolders, const QString &outputFolder)
{
    // Keys are visited in the map's sorted order, so the first of two added folders sharing a last
    // component, such as "/a/Photos" and "/b/Photos", gets "<out>/Photos" and the second gets
    // "<out>/Photos 2".
    const QStringList keys = rootFolders.keys();
    for (const QString &key : keys) {
        const QString first =
            platform::Files::appendingPathComponent(outputFolder, platform::Files::lastPathComponent(key));
        QString candidate = first;
        for (int counter = 2; rootFolders.values().contains(candidate); ++counter)
            candidate = QStringLiteral("%1 %2").arg(first).arg(counter);
        rootFolders[key] = candidate;
    }
}

} // namespace KVOutputFolder
