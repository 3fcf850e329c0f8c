/*
 * Reads a file whole, then swaps in new contents by writing a temporary sibling and renaming it
 * over the original. It refuses when the file is not a regular file with a single name, or when it
 * changed between the read and the rename. readOriginal comes first, because its stat record is
 * what replaceOriginal compares against. installTerminationCleanup sets a handler that shares
 * temporaryPath and temporaryExists with replaceOriginal. On SIGTERM, SIGINT or SIGHUP it unlinks
 * a half-written temporary file and exits with 128 plus the signal number.
 */
#include "FileReplacement.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace optimizer {

namespace {

// The temporary file being written, for the termination handler: a fixed buffer and a flag, both
// safe to read from a signal handler.
char temporaryPath[4096];
// Set only while the file named in temporaryPath exists. It is cleared only after that file has
// been renamed or unlinked.
volatile sig_atomic_t temporaryExists = 0;

void onTermination(int signalNumber)
{
    if (temporaryExists)
        unlink(temporaryPath);
    // _exit runs no atexit handlers or stdio flushes, which must not happen inside a signal
    // handler. SIGINT (2) gives status 130.
    _exit(128 + signalNumber);
}

std::string errorText(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool writeAll(int descriptor, const Bytes &contents)
{
    size_t written = 0;
    while (written < contents.size()) {
        // A write interrupted by a signal is retried. One that returns 0 counts as failure, so the
        // loop cannot spin forever.
        const ssize_t result = write(descriptor, contents.data() + written, contents.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += size_t(result);
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    // Device and inode identify the file; size and nanosecond modification time catch a rewrite
    // made in place.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

std::optional<OriginalFile> readOriginal(const std::string &path, std::string &reason)
{
    OriginalFile original {};
    if (lstat(path.c_str(), &original.status) != 0) {
        reason = errorText("cannot read the file");
        return std::nullopt;
    }
    // lstat does not follow links, so a symbolic link fails S_ISREG. An st_nlink above 1 means the
    // file has other hard links.
    if (!S_ISREG(original.status.st_mode) || original.status.st_nlink != 1) {
        reason = "not a plain file with a single name";
        return std::nullopt;
    }
    // O_NOFOLLOW plus the sameFile check on the open descriptor make sure the file read is the one
    // just checked by lstat.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        reason = errorText("cannot open the file");
        return std::nullopt;
    }
    struct stat opened
    { };
    bool ok = fstat(descriptor, &opened) == 0 && sameFile(opened, original.status);
    if (ok) {
        original.contents.resize(size_t(opened.st_size));
        size_t done = 0;
        while (ok && done < original.contents.size()) {
            const ssize_t result =
                read(descriptor, original.contents.data() + done, original.contents.size() - done);
            if (result < 0 && errno == EINTR)
                continue;
            // A read returning 0 before the recorded size is reached means the file shrank, and
            // that counts as failure.
            ok = result > 0;
            if (ok)
                done += size_t(result);
        }
    }
    if (!ok)
        reason = "the file changed or could not be read";
    close(descriptor);
    if (!ok)
        return std::nullopt;
    return original;
}

bool replaceOriginal(
    const std::string &path, const OriginalFile &original, const Bytes &contents, std::string &reason)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Example: "photos/a.jpg" gives "photos/.a.jpg.XXXXXX"; a bare "a.jpg" gives ".a.jpg.XXXXXX"
    // in the current folder.
    const std::string pattern =
        (slash == std::string::npos ? std::string() : folder) + "." + name + ".XXXXXX";
    // The >= test leaves room for the terminating null copied next.
    if (pattern.size() >= sizeof temporaryPath) {
        reason = "the path is too long";
        return false;
    }
    std::memcpy(temporaryPath, pattern.c_str(), pattern.size() + 1);

    // Signals are held while the file comes into being, so that the handler always knows of it.
    sigset_t termination, previous;
    sigemptyset(&termination);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&termination, signalNumber);
    sigprocmask(SIG_BLOCK, &termination, &previous);
    const int descriptor = mkostemp(temporaryPath, O_CLOEXEC);
    if (descriptor >= 0)
        temporaryExists = 1;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (descriptor < 0) {
        reason = errorText("cannot create a temporary file");
        return false;
    }

    // The 07777 mask keeps the permission, setuid, setgid and sticky bits, and drops the file-type
    // bits.
    bool ok = fchmod(descriptor, original.status.st_mode & 07777) == 0;
    if (!ok)
        reason = errorText("cannot set the permissions");
    if (ok && !(ok = writeAll(descriptor, contents) && fsync(descriptor) == 0))
        reason = errorText("cannot write the temporary file");
    // close can report a deferred write error, so it is checked, but its reason is recorded only
    // when nothing failed earlier.
    if (close(descriptor) != 0 && ok) {
        ok = false;
        reason = errorText("cannot write the temporary file");
    }
    struct stat now
    { };
    // The second comparison, just before the rename, refuses when the original was modified or
    // replaced after it was read.
    if (ok && !(ok = lstat(path.c_str(), &now) == 0 && sameFile(now, original.status)))
        reason = "the file changed while it was being optimised";
    if (ok && !(ok = rename(temporaryPath, path.c_str()) == 0))
        reason = errorText("cannot replace the file");
    if (!ok)
        unlink(temporaryPath);
    temporaryExists = 0;
    return ok;
}

void installTerminationCleanup()
{
    struct sigaction action
    { };
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

} // namespace optimizer
