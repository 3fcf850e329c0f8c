/*
 * Path-string helpers and thin wrappers over POSIX file calls. The text helpers all start from
 * withoutTrailingSlashes, so "a/b/" and "a/b" give the same component, parent and extension, and
 * the root keeps its single slash. extensionDot is shared by both extension functions so they
 * agree on what counts as an extension. Calls that reach the file system convert paths through
 * NativePaths first. openRegularFileForReading is reused by canOpenRegularFile, openRegularFile
 * and copyFile, so a pipe or device is refused the same way in each; copyFile writes through a
 * TemporaryOutputFile and commits it only after every byte has been written.
 */
#include "platform/Files.h"

#include "platform/NativePaths.h"
#include "platform/TemporaryOutputFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace platform::Files {

// Stops at index 1, so "/" and "///" both keep one slash and an empty string stays empty; "a//"
// becomes "a". Example: "///" has end 3, then 2, then 1, and left(1) is "/".
QString withoutTrailingSlashes(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    return path.left(end);
}

// Example: "/usr/lib/" trims to "/usr/lib" and gives "lib"; "name" has no slash and comes back
// whole; "" gives "".
QString lastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == u"/")
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

// A bare name has no parent and gives an empty string. "/tmp" gives "/" because its only slash is
// at index 0. "a//b" cuts at the last slash to "a/", which is trimmed again to "a".
QString deletingLastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == u"/")
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return withoutTrailingSlashes(trimmed.left(slash));
}

namespace {

// Index of the dot that starts the extension in the trimmed path, or -1.
qsizetype extensionDot(const QString &trimmed)
{
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const qsizetype componentStart = slash + 1;
    const qsizetype dot = trimmed.lastIndexOf(u'.');
    // There is no extension when the dot is the component's first character (".hidden"), lies
    // before the last slash ("a.b/c"), or is the last character ("name."). For "/x/photo.jpg",
    // slash is 2, componentStart is 3 and dot is 8, so the extension starts at index 9.
    if (dot <= componentStart || dot == trimmed.size() - 1)
        return -1;
    return dot;
}

} // namespace

QString pathExtension(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype dot = extensionDot(trimmed);
    return dot < 0 ? QString() : trimmed.mid(dot + 1);
}

QString deletingPathExtension(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype dot = extensionDot(trimmed);
    return dot < 0 ? trimmed : trimmed.left(dot);
}

// An empty base returns the component untouched, leading slashes and all. Otherwise the
// component's leading slashes are dropped, so "/a" and "/b" give "/a/b", and the root joins
// without a second slash ("/" and "b" give "/b").
QString appendingPathComponent(const QString &path, const QString &component)
{
    if (path.isEmpty())
        return component;
    const QString trimmed = withoutTrailingSlashes(path);
    QString tail = component;
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    if (trimmed == u"/")
        return trimmed + tail;
    if (tail.isEmpty())
        return trimmed;
    return trimmed + u'/' + tail;
}

QString appendingPathExtension(const QString &path, const QString &extension)
{
    const QString trimmed = withoutTrailingSlashes(path);
    // These checks keep the function from producing ".txt" or "/.txt", names that have no real
    // last component.
    if (extension.isEmpty() || trimmed.isEmpty() || trimmed == u"/")
        return trimmed;
    return trimmed + u'.' + extension;
}

// An absolute path is only normalised. For a relative one, getcwd fills a buffer that doubles from
// 4096 bytes while it reports ERANGE. Any other getcwd error returns the relative path cleaned but
// not anchored.
QString absolutePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return QDir::cleanPath(path);
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return QDir::cleanPath(path);
        buffer.resize(buffer.size() * 2);
    }
    return QDir::cleanPath(NativePaths::fromNative(buffer.data()) + u'/' + path);
}

namespace {

QDateTime dateOf(const struct statx_timestamp &time)
{
    // Nanoseconds are truncated to whole milliseconds: 5 s and 999999999 ns give 5999 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

// Returns none for an empty path or any statx failure. STATX_BTIME is requested but may not be
// filled in, which status checks through stx_mask.
std::optional<struct statx> statusOf(const QByteArray &native, bool followLinks)
{
    struct statx info
    { };
    const int flags = AT_STATX_SYNC_AS_STAT | (followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
    if (native.isEmpty()
        || ::statx(AT_FDCWD, native.constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return std::nullopt;
    return info;
}

} // namespace

// The link itself is examined first, so isSymbolicLink reports the path's own type even when the
// target is followed. A second statx runs only for a link when followLinks is set, and a dangling
// link then gives none. device packs the major number into the high 32 bits and the minor into the
// low bits, so two paths name the same file when device and inode both match.
std::optional<FileStatus> status(const QString &path, bool followLinks)
{
    const QByteArray native = NativePaths::toNative(path);
    const std::optional<struct statx> link = statusOf(native, false);
    if (!link)
        return std::nullopt;
    const bool isLink = S_ISLNK(link->stx_mode);
    const std::optional<struct statx> info = isLink && followLinks ? statusOf(native, true) : link;
    if (!info)
        return std::nullopt;
    FileStatus result;
    result.isFolder = S_ISDIR(info->stx_mode);
    result.isRegularFile = S_ISREG(info->stx_mode);
    result.isSymbolicLink = isLink;
    result.size = qint64(info->stx_size);
    result.modified = dateOf(info->stx_mtime);
    if (info->stx_mask & STATX_BTIME)
        result.created = dateOf(info->stx_btime);
    result.device = (quint64(info->stx_dev_major) << 32) | info->stx_dev_minor;
    result.inode = info->stx_ino;
    return result;
}

// Follows links, so a dangling link counts as absent. isDirectory is set to false whenever nothing
// is found.
bool fileExists(const QString &path, bool *isDirectory)
{
    const std::optional<FileStatus> found = status(path);
    if (isDirectory)
        *isDirectory = found && found->isFolder;
    return found.has_value();
}

bool isRegularFile(const QString &path)
{
    const std::optional<FileStatus> found = status(path);
    return found && found->isRegularFile;
}

// The reason comes from errno right after opendir fails. Names are sorted by QString comparison,
// which is case-sensitive, rather than kept in readdir's order.
QStringList folderEntries(const QString &folder, QString *error)
{
    QStringList names;
    DIR *listing = ::opendir(NativePaths::toNative(folder).constData());
    if (!listing) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return names;
    }
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << NativePaths::fromNative(entry->d_name);
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// The 0777 mode is narrowed by the process umask, as for any mkdir.
bool makeFolder(const QString &path)
{
    return !path.isEmpty() && ::mkdir(NativePaths::toNative(path).constData(), 0777) == 0;
}

bool removeFile(const QString &path)
{
    return !path.isEmpty() && ::unlink(NativePaths::toNative(path).constData()) == 0;
}

bool removeFolder(const QString &path)
{
    return !path.isEmpty() && ::rmdir(NativePaths::toNative(path).constData()) == 0;
}

int openRegularFileForReading(const QString &path)
{
    // Opened without waiting (a pipe's open would wait for a writer), then told apart by its type.
    const int descriptor = ::open(NativePaths::toNative(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat status
    { };
    // Anything but a regular file is closed and reported as EINVAL, replacing whatever errno fstat
    // left.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

bool canOpenRegularFile(const QString &path, QString *error)
{
    const int descriptor = openRegularFileForReading(path);
    if (descriptor < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(descriptor);
    return true;
}

// On success the QFile owns the descriptor through AutoCloseHandle. If QFile cannot adopt it, it
// is closed here.
std::unique_ptr<QFile> openRegularFile(const QString &path)
{
    const int descriptor = openRegularFileForReading(path);
    if (descriptor < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return nullptr;
    }
    return file;
}

namespace {

// A file that cannot be opened reads as empty.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of the same bytes kept earlier, so that a file that stays damaged is not copied again at
// every launch.
std::optional<QString> earlierCopyAside(const QString &path)
{
    const QFileInfo original(path);
    const QDir folder = original.absoluteDir();
    const QStringList names =
        folder.entryList({original.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::Hidden);
    QByteArray bytes;
    bool read = false;
    // Only candidates of the original's size are read. std::exchange sets the flag on the first
    // such candidate, so the original is read at most once.
    for (const QString &name : names) {
        const QString copy = folder.filePath(name);
        if (QFileInfo(copy).size() != original.size())
            continue;
        if (!std::exchange(read, true))
            bytes = contentsOf(path);
        if (contentsOf(copy) == bytes)
            return copy;
    }
    return std::nullopt;
}

} // namespace

// A matching earlier copy is reused first. Otherwise the names base, base-2 ... base-999 are tried
// in turn, skipping taken ones; the first free name gets one QFile::copy, and if that fails the
// search ends with none.
std::optional<QString> copyAside(const QString &path)
{
    if (const std::optional<QString> earlier = earlierCopyAside(path))
        return earlier;
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString aside = attempt == 1 ? base : base + u'-' + QString::number(attempt);
        if (fileExists(aside))
            continue;
        if (QFile::copy(path, aside))
            return aside;
        return std::nullopt;
    }
    return std::nullopt;
}

// The source is opened first, which refuses non-regular files, and then the temporary output. The
// loop reads up to 1 MiB at a time and retries reads interrupted by a signal. It stops at end of
// file, on a read error, on a failed write or on cancellation.
std::optional<QString> copyFile(const QString &source, const QString &target,
    const std::function<bool()> &isCancelled, const std::function<std::optional<QString>()> &nextTarget,
    QString *error)
{
    const auto fail = [error](const QString &message) -> std::optional<QString> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const auto cannotCopy = [&target](const QString &reason) {
        return QStringLiteral("the file cannot be copied to %1: %2").arg(target, reason);
    };
    const int input = platform::Files::openRegularFileForReading(source);
    if (input < 0)
        return fail(cannotCopy(QString::fromLocal8Bit(std::strerror(errno))));
    struct stat status
    { };
    platform::TemporaryOutputFile output(target);
    // fstat of the source supplies the times that are applied later. reason holds the output's
    // error when the temporary file could not be made, so even a failed start is explained.
    bool ok = ::fstat(input, &status) == 0 && output.isValid();
    QString reason = output.isValid() ? QString() : output.errorString();
    std::vector<char> buffer(1 << 20);
    // Cancellation is polled before each chunk and again after the loop, so a cancel during the
    // last write still fails the copy.
    while (ok && !isCancelled()) {
        const ssize_t count = ::read(input, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ok = count == 0;
            if (!ok)
                reason = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        ok = output.write(buffer.data(), count);
        if (!ok)
            reason = output.errorString();
    }
    ::close(input);
    // A full disk is named as every output's write names it.
    if (!ok || isCancelled())
        return fail(output.failureReason(cannotCopy(reason)));
    // Index 0 is the access time and index 1 the modification time, as futimens expects. They are
    // set before the commit so that the placed copy carries them.
    const timespec times[2] = {status.st_atim, status.st_mtim};
    ::futimens(output.descriptor(), times);
    std::optional<QString> placed = output.commitWithoutReplacing(nextTarget);
    if (!placed)
        return fail(output.failureReason(cannotCopy(output.errorString())));
    return placed;
}

} // namespace platform::Files
