#pragma once

#include "platform/TemporaryOutputFile.h"

#include <QtGlobal>

#include <csignal>
#include <optional>

#include <sys/resource.h>

namespace testsupport {

/// Plays a disk on which no output file grows beyond `bytes`, while it lives: a write past them
/// fails as on a full disk.
class FullDiskAt
{
public:
    explicit FullDiskAt(qint64 bytes) { platform::TemporaryOutputFile::setCapacityForTesting(bytes); }
    ~FullDiskAt() { platform::TemporaryOutputFile::setCapacityForTesting(std::nullopt); }
    FullDiskAt(const FullDiskAt &) = delete;
    FullDiskAt &operator=(const FullDiskAt &) = delete;
};

/// Lets this process write no file beyond `bytes`, while it lives: a write past them fails as
/// too large, not for want of room.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace testsupport
