#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform {

/// Path helpers with the rules Korvane's file names follow everywhere:
///
/// - trailing slashes are ignored ("/tmp/" names the folder tmp), except for the root "/";
/// - the extension is what follows the last dot of the last component, when that dot is neither
///   its first nor its last character (".hidden" and "name." have none);
/// - paths are plain strings: nothing here touches the file system.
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

/// True when something exists at the path (symbolic links followed); `isDirectory` tells whether
/// it is a folder.
bool fileExists(const QString &path, bool *isDirectory = nullptr);

/// True when a regular file exists at the path (symbolic links followed). Folders, pipes, sockets
/// and devices are not: reading them can block for ever or never end. Nothing is opened.
bool isRegularFile(const QString &path);

/// Opens a regular file for reading without ever blocking: a pipe, socket or device at the path is
/// refused (errno EINVAL) instead of waiting for a writer. Returns the
/// descriptor (close-on-exec, blocking reads once open) or -1 with errno set.
int openRegularFileForReading(const QString &path);

/// Copies a file's bytes to `target` through a temporary file beside it, keeping the source's
/// modification time; nothing is left at `target` when the copy fails or is cancelled. A file that
/// has appeared at `target` meanwhile is never replaced: `nextTarget` gives another name. Returns
/// where the copy was placed; none on failure or cancellation, with the reason in `error` when
/// asked. Any thread.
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
