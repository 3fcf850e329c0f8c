#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace platform {

/// Path helpers with the rules Korvane's file names follow everywhere:
///
/// - trailing slashes are ignored ("/tmp/" names the folder tmp), except for the root "/";
/// - the extension is what follows the last dot of the last component, when that dot is neither
///   its first nor its last character (".hidden" and "name." have none);
/// - paths are plain strings: the functions up to `withoutTrailingSlashes` never touch the file
///   system; the others hand paths to it through `NativePaths`, so a name whose bytes are not
///   UTF-8 is reached like any other.
namespace Files {

QString lastPathComponent(const QString &path);
QString deletingLastPathComponent(const QString &path);
QString pathExtension(const QString &path);
QString deletingPathExtension(const QString &path);
QString appendingPathComponent(const QString &path, const QString &component);
/// Appends "." and the extension to the last component; an empty extension or a path without a
/// last component gives the path unchanged.
QString appendingPathExtension(const QString &path, const QString &extension);
/// The path without trailing slashes (the root stays "/").
QString withoutTrailingSlashes(const QString &path);

/// The absolute form of a path: a relative one is taken from the current folder; "." and ".."
/// components and doubled slashes are resolved as text.
QString absolutePath(const QString &path);

/// True when something exists at the path (symbolic links followed); `isDirectory` tells whether
/// it is a folder.
bool fileExists(const QString &path, bool *isDirectory = nullptr);

/// What the file system says of the item at a path.
struct FileStatus
{
    bool isFolder = false;
    bool isRegularFile = false;
    bool isSymbolicLink = false;
    qint64 size = 0;
    QDateTime modified;
    /// When the file was created; invalid where the file system does not keep it.
    QDateTime created;
    /// The file itself, whatever path it was reached by.
    quint64 device = 0;
    quint64 inode = 0;
};

/// The status of the item at `path` (of the link itself when `followLinks` is false); none when
/// nothing is there or it cannot be reached.
std::optional<FileStatus> status(const QString &path, bool followLinks = true);

/// The names in a folder, hidden ones included ("." and ".." not), sorted by name; empty when it
/// cannot be listed, with the reason in `error` when asked (left empty when it could be listed).
QStringList folderEntries(const QString &folder, QString *error = nullptr);

/// Makes one folder (its parent must exist); false when it cannot be made or already exists.
bool makeFolder(const QString &path);
/// Removes a file or a link (never a folder); false when nothing was removed.
bool removeFile(const QString &path);
/// Removes an empty folder; false when it is not empty or cannot be removed.
bool removeFolder(const QString &path);

/// True when a regular file exists at the path (symbolic links followed). Folders, pipes, sockets
/// and devices are not: reading them can block for ever or never end. Nothing is opened.
bool isRegularFile(const QString &path);

/// Opens a regular file for reading without ever blocking: a pipe, socket or device at the path is
/// refused (errno EINVAL) instead of waiting for a writer. Returns the
/// descriptor (close-on-exec, blocking reads once open) or -1 with errno set.
int openRegularFileForReading(const QString &path);
/// The same, as a device open for reading (for Qt's readers); none when it cannot be opened.
std::unique_ptr<QFile> openRegularFile(const QString &path);
/// Whether a regular file at the path can be opened for reading now (it is opened and closed
/// again); when not, the reason in `error` when asked.
bool canOpenRegularFile(const QString &path, QString *error = nullptr);

/// Copies a file's bytes to `target` through a temporary file beside it, keeping the source's
/// modification time; nothing is left at `target` when the copy fails or is cancelled. A file that
/// has appeared at `target` meanwhile is never replaced: `nextTarget` gives another name. Returns
/// where the copy was placed; none on failure or cancellation, with the reason in `error` when
/// asked: "the disk holding the output folder is full" when the copy found no room (as every
/// output's write says it, `TemporaryOutputFile::failureReason`), else "the file cannot be copied
/// to <target>: " and the system's reason. Any thread.
std::optional<QString> copyFile(const QString &source, const QString &target,
    const std::function<bool()> &isCancelled, const std::function<std::optional<QString>()> &nextTarget,
    QString *error = nullptr);

/// Keeps a copy of a file that cannot be read, before anything is written over it: beside it,
/// named "<name>.unreadable-<UTC time>" (with "-2", "-3" ... when that name is taken); a copy of the
/// same bytes kept there before is used again. Returns the copy's path, or none when no copy
/// could be made.
std::optional<QString> copyAside(const QString &path);

} // namespace Files

} // namespace platform
