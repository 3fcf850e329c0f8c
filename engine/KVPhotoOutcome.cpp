/*
 * Builds a photo's outcome value and its failure log line, with the source path shown in readable
 * form and followed by the reason.
 */
#include "engine/KVPhotoOutcome.h"

#include "platform/NativePaths.h"

KVPhotoOutcome KVPhotoOutcome::success(const QString &sourcePath, const QString &outputPath)
{
    return {sourcePath, true, outputPath, QString()};
}

KVPhotoOutcome KVPhotoOutcome::failure(const QString &sourcePath, const QString &reason)
{
    return {sourcePath, false, std::nullopt, reason};
}

QString KVPhotoOutcome::failureLogLine() const
{
    return QStringLiteral("Processing %1 failed: %2")
        .arg(platform::NativePaths::readable(sourcePath), reason);
}
