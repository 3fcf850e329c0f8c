#include "platform/TemporaryOutputFile.h"

#include "platform/Files.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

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

} // namespace

TemporaryOutputFile::TemporaryOutputFile(const QString &targetPath)
    : m_targetPath(targetPath)
{
    const QString folder = Files::deletingLastPathComponent(targetPath);
    // A hidden name, short enough for any target name, that no other writer uses.
    const QString stem = Files::lastPathComponent(targetPath).left(40);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            QStringLiteral("%1/.%2.%3.kvtmp")
                .arg(folder, stem)
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const int descriptor =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            m_path = candidate;
            m_descriptor = descriptor;
            return;
        }
        if (errno != EEXIST) {
            // Says which folder takes no files ("Read-only file system", "Permission denied" ...).
            m_error = QStringLiteral("cannot create a file in %1: %2").arg(folder, systemError());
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
        m_error = systemError();
    return result == 0;
}

bool TemporaryOutputFile::commit()
{
    if (m_path.isEmpty() || m_committed)
        return false;
    if (!closeDescriptor()) {
        discard();
        return false;
    }
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_targetPath).constData())
        != 0) {
        m_error = systemError();
        discard();
        return false;
    }
    m_committed = true;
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
    const QByteArray from = QFile::encodeName(m_path);
    for (QString target = m_targetPath;;) {
        if (renameWithoutReplacing(from, QFile::encodeName(target)) == 0) {
            m_committed = true;
            m_targetPath = target;
            return target;
        }
        if (errno != EEXIST) {
            m_error = systemError();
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
        ::unlink(QFile::encodeName(m_path).constData());
    if (!m_committed)
        m_path.clear();
}

} // namespace platform
