/*
 * Answers whether a path is writable and how much room its file system has, through access and
 * statvfs. Tests can swap in another probe, which current() reads atomically on every call.
 */
#include "platform/FileSystemProbe.h"

#include "platform/NativePaths.h"

#include <atomic>

#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

const FileSystemProbe realProbe;
std::atomic<const FileSystemProbe *> installedProbe {nullptr};

} // namespace

bool FileSystemProbe::isWritableFileAtPath(const QString &path) const
{
    const QByteArray encoded = NativePaths::toNative(path);
    // A path that encodes to nothing is not writable, and access is not called.
    return !encoded.isEmpty() && ::access(encoded.constData(), W_OK) == 0;
}

std::optional<qint64> FileSystemProbe::freeSpaceAtPath(const QString &path) const
{
    const QByteArray encoded = NativePaths::toNative(path);
    struct statvfs info
    { };
    if (encoded.isEmpty() || ::statvfs(encoded.constData(), &info) != 0)
        return std::nullopt;
    // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
    // 4096000.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

const FileSystemProbe &FileSystemProbe::current()
{
    const FileSystemProbe *probe = installedProbe.load();
    return probe ? *probe : realProbe;
}

void FileSystemProbe::setCurrent(const FileSystemProbe *probe)
{
    installedProbe.store(probe);
}

} // namespace platform
