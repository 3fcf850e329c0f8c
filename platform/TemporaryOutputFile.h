#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

/// A new, uniquely named file beside a target path, into which an output is written and which then
/// replaces the target in one rename. Until `commit` succeeds the target is untouched; a temporary
/// file that is not committed is removed when the object goes away, so a failed or cancelled write
/// leaves nothing behind. The file is created with the usual permissions (0666 less the umask).
///
/// A process that is killed cannot remove its temporary files, so each one says who owns it: its
/// hidden name ".<target name>.<random>.p<process id>.kvtmp" carries the owner's process id, and
/// the owner holds a lock on it until it is committed or removed. `removeLeftovers` removes the
/// ones no running process owns.
namespace platform {

class TemporaryOutputFile
{
public:
    /// Creates the temporary file in the target's folder; check `isValid`.
    explicit TemporaryOutputFile(const QString &targetPath);
    ~TemporaryOutputFile();
    TemporaryOutputFile(const TemporaryOutputFile &) = delete;
    TemporaryOutputFile &operator=(const TemporaryOutputFile &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    /// The temporary file's path.
    QString path() const { return m_path; }
    /// The open descriptor (for reading and writing); the caller may take it over (then sets it
    /// closed with `releaseDescriptor`).
    int descriptor() const { return m_descriptor; }
    /// Hands the descriptor to the caller, who closes it.
    int releaseDescriptor();
    /// Closes the descriptor (writers that open the path themselves need it closed); false on error.
    bool closeDescriptor();
    /// Writes all of `data` at the descriptor's position; false on error (see `errorNumber`).
    bool write(const void *data, qint64 length);
    /// The system's error number for the last step of this file that failed (the creation, a
    /// `write`, the close or the rename); 0 when none has. Writes through the descriptor taken
    /// elsewhere are not known here.
    int errorNumber() const { return m_errorNumber; }
    /// Whether a step of this file failed for want of room on its file system, or of the user's
    /// quota on it, as the system said of that very step.
    bool diskIsFull() const { return m_diskIsFull; }
    /// Why writing this file failed, as a photo's failure names it: "the disk holding the output
    /// folder is full" when `diskIsFull`, else `otherwise`.
    QString failureReason(const QString &otherwise) const;

    /// Renames the temporary file over the target; false (and the temporary file removed) on error.
    bool commit();
    /// Moves the temporary file to the target without ever replacing a file there. When a file
    /// has appeared at the target since its name was chosen (another program writing into the same
    /// folder), that file is left alone and `nextTarget` is asked for another name, until one is
    /// free or it answers none. Returns the path the file was placed at; none on error (the
    /// temporary file removed).
    std::optional<QString> commitWithoutReplacing(
        const std::function<std::optional<QString>()> &nextTarget = {});
    /// Removes the temporary file now.
    void discard();
    QString errorString() const { return m_error; }

    /// Removes from `folder` (not from its sub-folders) the temporary files of this kind that
    /// belong to `user` (the user running Korvane unless told) and that no running process owns:
    /// files named as above whose lock is free and whose owner has ended (no process has its id,
    /// or the one that has it started after the file was last written). Nothing else is touched:
    /// other files, links, other people's temporary files (in a folder everyone may write into)
    /// and those of running writers (of any process) stay. Returns how many were removed. Any
    /// thread.
    static int removeLeftovers(const QString &folder, uid_t user = ::geteuid());

    /// For tests: every file of this kind takes at most `bytes` bytes from now on, as though its
    /// disk were full beyond them (a `write` past them fails with ENOSPC); none lifts the limit.
    static void setCapacityForTesting(std::optional<qint64> bytes);

private:
    void releaseLock();
    /// Keeps the reason of a failed step, given by the system's error number.
    void noteFailure(int errorNumber);

    QString m_targetPath;
    QString m_path;
    int m_descriptor = -1;
    /// Holds the owner's lock on the file while the writers open and close it by its path.
    int m_lockDescriptor = -1;
    bool m_committed = false;
    int m_errorNumber = 0;
    bool m_diskIsFull = false;
    QString m_error;
};

} // namespace platform
