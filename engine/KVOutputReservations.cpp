#include "engine/KVOutputReservations.h"

#include "engine/KVOutputFolder.h"
#include "platform/Files.h"

#include <algorithm>

QString KVOutputReservations::reserveUniquePath(const std::function<QString(int counter)> &candidate)
{
    const std::lock_guard lock(mutex());
    for (int counter = 1;; ++counter) {
        const QString path = candidate(counter);
        if (m_reserved.contains(path) || platform::Files::status(path, false))
            continue;
        m_reserved.insert(path);
        m_outputPaths.append(path);
        return path;
    }
}

void KVOutputReservations::giveUp(const QString &path)
{
    const std::lock_guard lock(mutex());
    m_outputPaths.removeAll(path);
}

bool KVOutputReservations::createFolderIfNeeded(const QString &path)
{
    const std::lock_guard lock(mutex());
    const QString target = platform::Files::withoutTrailingSlashes(path);
    bool isDirectory = false;
    if (!platform::Files::fileExists(target, &isDirectory)) {
        // Create the missing folders one level at a time, so that each one made is recorded.
        QStringList missing;
        for (QString folder = target; !folder.isEmpty() && !platform::Files::fileExists(folder);
             folder = platform::Files::deletingLastPathComponent(folder)) {
            missing.prepend(folder);
            if (folder == QLatin1String("/"))
                break;
        }
        for (const QString &folder : missing) {
            if (!platform::Files::makeFolder(folder))
                return false;
            m_createdFolders.append(folder);
        }
        if (!platform::Files::fileExists(target, &isDirectory))
            return false;
    }
    if (!isDirectory)
        return false;
    // Photos go into the folder asked for. The folders made on the way to it stay unmarked: the
    // user may put photos of their own there, and those are not outputs. A folder made on the way
    // earlier is marked once photos are to go into it too.
    if (!m_markedFolders.contains(target) && m_createdFolders.contains(target)) {
        KVOutputFolder::markAsMadeForOutput(target);
        m_markedFolders.insert(target);
    }
    return true;
}

QStringList KVOutputReservations::outputPaths() const
{
    const std::lock_guard lock(mutex());
    return m_outputPaths;
}

QStringList KVOutputReservations::createdFolders() const
{
    const std::lock_guard lock(mutex());
    return m_createdFolders;
}

void KVOutputReservations::removeCreatedItems()
{
    const std::lock_guard lock(mutex());
    for (const QString &path : std::as_const(m_outputPaths)) {
        const std::optional<platform::Files::FileStatus> found = platform::Files::status(path, false);
        if (found && !found->isFolder)
            platform::Files::removeFile(path);
    }
    QStringList folders = m_createdFolders;
    std::sort(folders.begin(), folders.end(),
        [](const QString &a, const QString &b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString &folder : std::as_const(folders))
        KVOutputFolder::removeIfEmpty(folder);
    clear();
}

void KVOutputReservations::clear()
{
    const std::lock_guard lock(mutex());
    m_outputPaths.clear();
    m_reserved.clear();
    m_createdFolders.clear();
    m_markedFolders.clear();
}
