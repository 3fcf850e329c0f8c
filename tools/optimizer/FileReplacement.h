#pragma once

#include "Optimization.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace optimizer {

/// A file read whole, with what it was when read.
struct OriginalFile
{
    Bytes contents;
    struct stat status;
};

/// Reads a regular file that has no other names (a link or a file with several hard links is not
/// rewritten, since replacing it would cut it off from its other names). None, with the reason,
/// otherwise.
std::optional<OriginalFile> readOriginal(const std::string &path, std::string &reason);

/// Writes `contents` to a new temporary file beside `path`, with the original's permissions,
/// flushes it to disk and renames it over `path`, but only when `path` is still the file that was
/// read. On any failure the temporary file is removed and `path` is untouched.
bool replaceOriginal(
    const std::string &path, const OriginalFile &original, const Bytes &contents, std::string &reason);

/// Makes SIGTERM, SIGINT and SIGHUP end the program at once, removing a temporary file that is
/// being written, so that a terminated run leaves the original file and nothing else.
void installTerminationCleanup();

} // namespace optimizer
