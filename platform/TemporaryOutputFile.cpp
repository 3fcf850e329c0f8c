#include "platform/TemporaryOutputFile.h"

#include "platform/Files.h"
#include "platform/NativePaths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The most bytes a file may take in tests that play a full disk; negative: no limit.
std::atomic<qint64> capacityForTesting = -1;

// Renames `from` to `to` unless something exists at `to`; fails with EEXIST when it does. File
// systems without an exclusive rename get a hard link and an unlink, which fail the same way;
// only where neither exists is the test made before a plain rename.
int renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP))
        return -1;
    struct stat status
    { };
    if (::lstat(to.constData(), &status) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.constData(), to.constData());
}

// The owner's process id in a temporary file's name; none when the name is not of this kind.
std::optional<pid_t> ownerInName(const char *name)
{
    if (!QByteArrayView(name).endsWith(".kvtmp"))
        return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral("^\\..*\\.[0-9a-f]{16}\\.p([1-9][0-9]{0,9})\\.kvtmp$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    if (!ok || id > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return pid_t(id);
}

// When a running process started, in seconds since the epoch; none when that cannot be read.
std::optional<qint64> processStartTime(pid_t id)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the command name, which may hold spaces and parentheses itself; the start
    // time, in clock ticks after the boot, is the 22nd field of the line.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr qsizetype startTimeField = 22 - 3;
    bool ok = false;
    const qint64 ticks = fields.size() > startTimeField ? fields.at(startTimeField).toLongLong(&ok) : 0;
    if (!ok)
        return std::nullopt;
    for (const QByteArray &entry : system.readAll().split('\n')) {
        if (entry.startsWith("btime ")) {
            const qint64 bootTime = entry.mid(6).trimmed().toLongLong(&ok);
            return ok ? std::optional(bootTime + ticks / ::sysconf(_SC_CLK_TCK)) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Whether the process `id` may still be writing a file last written at `modified` (seconds since
// the epoch). A process that started later cannot be its writer: the id was given anew. Clocks
// are read coarsely and may have been set meanwhile, so only a clear margin counts.
bool mayOwn(pid_t id, qint64 modified)
{
    constexpr qint64 clockMargin = 60;
    if (id == ::getpid())
        return true;
    if (::kill(id, 0) != 0 && errno == ESRCH)
        return false;
    const std::optional<qint64> started = processStartTime(id);
    return !started || *started <= modified + clockMargin;
}

// Removes the entry `name` of the open folder when it is a temporary file of `user` that no
// process of theirs owns.
bool removeIfLeftOver(int folder, const char *name, uid_t user)
{
    const std::optional<pid_t> owner = ownerInName(name);
    if (!owner)
        return false;
    const int descriptor = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat opened
    { };
    struct stat named
    { };
    // A running writer holds the lock; where the file system keeps no locks the owner's id decides.
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    bool removed = false;
    if (!locked && ::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == user
        && !mayOwn(*owner, opened.st_mtim.tv_sec) && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        removed = ::unlinkat(folder, name, 0) == 0;
    ::close(descriptor);
    return removed;
}

} // namespace

int TemporaryOutputFile::removeLeftovers(const QString &folder, uid_t user)
{
    DIR *listing = ::opendir(NativePaths::toNative(folder).constData());
    if (!listing)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)
            removed += removeIfLeftOver(::dirfd(listing), entry->d_name, user) ? 1 : 0;
    }
    ::closedir(listing);
    return removed;
}

TemporaryOutputFile::TemporaryOutputFile(const QString &targetPath)
    : m_targetPath(targetPath)
{
    const QString folder = Files::deletingLastPathComponent(targetPath);
    // A hidden name, short enough for any target name, that no other writer uses and that names
    // its owner.
    const QString stem = Files::lastPathComponent(targetPath).left(40);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QStringLiteral("%1/.%2.%3.p%4.kvtmp")
                                      .arg(folder, stem)
                                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'))
                                      .arg(::getpid());
        const int descriptor =
            ::open(NativePaths::toNative(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            m_path = candidate;
            m_descriptor = descriptor;
            // Held on a descriptor of its own, which the writers' closing of theirs leaves open.
            if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
                m_lockDescriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
            return;
        }
        if (errno != EEXIST) {
            // Says which folder takes no files ("Read-only file system", "Permission denied" ...).
            noteFailure(errno);
            m_error = QStringLiteral("cannot create a file in %1: %2").arg(folder, m_error);
            return;
        }
    }
    m_error = QStringLiteral("no free temporary name in %1").arg(folder);
}

TemporaryOutputFile::~TemporaryOutputFile()
{
    if (!m_committed)
        discard();
}

int TemporaryOutputFile::releaseDescriptor()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

bool TemporaryOutputFile::closeDescriptor()
{
    if (m_descriptor < 0)
        return true;
    const int result = ::close(m_descriptor);
    m_descriptor = -1;
    if (result != 0)
        noteFailure(errno);
    return result == 0;
}

bool TemporaryOutputFile::write(const void *data, qint64 length)
{
    const char *bytes = static_cast<const char *>(data);
    while (length > 0) {
        if (m_descriptor < 0) {
            noteFailure(EBADF);
            return false;
        }
        qint64 allowed = length;
        if (const qint64 capacity = capacityForTesting.load(); capacity >= 0) {
            allowed = std::clamp(capacity - qint64(::lseek(m_descriptor, 0, SEEK_CUR)), qint64(0), length);
            if (allowed == 0) {
                noteFailure(ENOSPC);
                return false;
            }
        }
        const ssize_t written = ::write(m_descriptor, bytes, size_t(allowed));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Nothing written and no error: no room for a single byte.
            noteFailure(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += written;
        length -= written;
    }
    return true;
}

void TemporaryOutputFile::noteFailure(int errorNumber)
{
    m_errorNumber = errorNumber;
    m_error = QString::fromLocal8Bit(std::strerror(errorNumber));
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        m_diskIsFull = true;
}

QString TemporaryOutputFile::failureReason(const QString &otherwise) const
{
    return m_diskIsFull ? QStringLiteral("the disk holding the output folder is full") : otherwise;
}

void TemporaryOutputFile::setCapacityForTesting(std::optional<qint64> bytes)
{
    capacityForTesting.store(bytes.value_or(-1));
}

bool TemporaryOutputFile::commit()
{
    if (m_path.isEmpty() || m_committed)
        return false;
    if (!closeDescriptor()) {
        discard();
        return false;
    }
    if (std::rename(
            NativePaths::toNative(m_path).constData(), NativePaths::toNative(m_targetPath).constData())
        != 0) {
        noteFailure(errno);
        discard();
        return false;
    }
    m_committed = true;
    releaseLock();
    return true;
}

std::optional<QString> TemporaryOutputFile::commitWithoutReplacing(
    const std::function<std::optional<QString>()> &nextTarget)
{
    if (m_path.isEmpty() || m_committed)
        return std::nullopt;
    if (!closeDescriptor()) {
        discard();
        return std::nullopt;
    }
    const QByteArray from = NativePaths::toNative(m_path);
    for (QString target = m_targetPath;;) {
        if (renameWithoutReplacing(from, NativePaths::toNative(target)) == 0) {
            m_committed = true;
            m_targetPath = target;
            releaseLock();
            return target;
        }
        if (errno != EEXIST) {
            noteFailure(errno);
            break;
        }
        std::optional<QString> next = nextTarget ? nextTarget() : std::nullopt;
        if (!next) {
            m_error = QStringLiteral("a file already exists at %1").arg(target);
            break;
        }
        target = *next;
    }
    discard();
    return std::nullopt;
}

void TemporaryOutputFile::discard()
{
    closeDescriptor();
    if (!m_path.isEmpty() && !m_committed)
        ::unlink(NativePaths::toNative(m_path).constData());
    releaseLock();
    if (!m_committed)
        m_path.clear();
}

void TemporaryOutputFile::releaseLock()
{
    if (m_lockDescriptor >= 0)
        ::close(m_lockDescriptor);
    m_lockDescriptor = -1;
}

} // namespace platform
