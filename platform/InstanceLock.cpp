/*
 * Holds an exclusive `flock` on a file for the object's lifetime. `tryLock` opens or creates the
 * file and locks it without waiting, and the destructor closes the descriptor, which drops the
 * lock.
 */
#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path))
{ }

InstanceLock::~InstanceLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor); // releases the lock
}

bool InstanceLock::tryLock()
{
    if (m_descriptor >= 0)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray name = QFile::encodeName(m_path);
    int descriptor = -1;
    do {
        // Retried while a signal interrupts the call. `O_NOFOLLOW` makes the open fail when the
        // last path component is a symbolic link.
        descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return false;
    int locked = -1;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    // The descriptor is closed on a refused lock, so a failed attempt holds nothing and can simply
    // be retried later.
    if (locked != 0) {
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

} // namespace platform
