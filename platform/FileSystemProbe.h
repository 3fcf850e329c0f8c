#pragma once

#include <QString>

#include <optional>

namespace platform {

/// The questions the batch start asks of the file system about a chosen output folder: may this
/// process write there, and how much room is left. Tests put their own answers in place of the
/// real ones (a process running as root may write everywhere, so a read-only folder cannot be
/// made for it).
class FileSystemProbe
{
public:
    virtual ~FileSystemProbe() = default;

    /// Whether this process may create files in the folder (or write the file) at `path`.
    virtual bool isWritableFileAtPath(const QString &path) const;
    /// The bytes free for this process on the file system that holds `path`; none when that
    /// cannot be told.
    virtual std::optional<qint64> freeSpaceAtPath(const QString &path) const;

    /// The probe in use: the real one unless another was installed.
    static const FileSystemProbe &current();
    /// Installs a probe (not owned); null restores the real one.
    static void setCurrent(const FileSystemProbe *probe);
};

} // namespace platform
