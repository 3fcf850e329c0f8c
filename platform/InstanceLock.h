#pragma once

#include <QString>

namespace platform {

/// An exclusive lock on a file, held by one process at a time for as long as the object lives.
/// The kernel releases it when the process ends in any way, so a crash leaves no stale lock; child
/// processes do not inherit it. The file itself is created when missing and never removed.
class InstanceLock
{
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /// Takes the lock without waiting; false while another holder has it, or when the file cannot
    /// be opened or created (its folder is created when missing). True at once when held already.
    bool tryLock();
    bool isLocked() const { return m_descriptor >= 0; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_descriptor = -1;
};

} // namespace platform
