#pragma once

// Small helpers shared by the batch benchmark's reference programs.

#include <QStringList>

#include <functional>

namespace bench {

/// The JPEG files among `paths`: files as given, folders searched with their sub-folders for
/// *.jpg and *.jpeg, each folder's finds sorted.
QStringList jpegFilesIn(const QStringList &paths);

/// Processes one file; true with the output's path, or false.
using FileProcessor = std::function<bool(const QString &source, QString *output)>;

/// Runs `process` over `files`, `width` at a time, each worker on a thread of its own that calls
/// `threadEnd` (when given) before it ends. Prints "ok SOURCE -> OUTPUT" or "failed SOURCE" per
/// file, then the summary line of korvane-batch.
void processInFlight(const QStringList &files, int width, const FileProcessor &process,
    const std::function<void()> &threadEnd = {});

} // namespace bench
