#pragma once

#include <QString>

#include <optional>

/// What became of one photo of a batch: the source, whether it was processed, the file written
/// for it and, when it failed, why.
///
/// The processing operation makes one when it reports; the batch counts it, writes every failure
/// to the log and hands it on with its progress, so that the window and the command-line driver
/// tell the same story. A plain value, copied freely between threads.
struct KVPhotoOutcome
{
    QString sourcePath;
    bool succeeded = false;
    /// The file written for the photo; none when it failed.
    std::optional<QString> outputPath;
    /// Why the photo failed, one sentence in lower case; empty on success.
    QString reason;

    static KVPhotoOutcome success(const QString &sourcePath, const QString &outputPath);
    static KVPhotoOutcome failure(const QString &sourcePath, const QString &reason);

    /// The log's line for a failure: "Processing SOURCE failed: REASON".
    QString failureLogLine() const;

    friend bool operator==(const KVPhotoOutcome &, const KVPhotoOutcome &) = default;
};
