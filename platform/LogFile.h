#pragma once

#include <QDateTime>
#include <QString>

#include <initializer_list>

namespace platform {

/// The application's log file: prepared once at start, then the destination of everything the
/// process writes to standard output and standard error for the rest of its life.
///
/// Diagnostic lines carry a UTC time stamp in front ("2024-05-01 09:30:12.345 Korvane[pid:tid] text"),
/// which is what the excerpt attached to a feedback report reads back.
namespace logFile {

/// A log above this size is cut at start ...
constexpr qint64 trimThreshold = 10'485'760;
/// ... to its last this many bytes.
constexpr qint64 trimmedSize = 1'048'576;

enum class PrepareResult {
    noFile, ///< nothing there yet; the first write creates it
    unchanged, ///< small enough
    trimmed, ///< cut to its tail
    failed, ///< could not be read or replaced; the log stays as it was
};

/// Creates the log's folder and cuts a log larger than `threshold` bytes to its last `keep` bytes.
/// The tail is written to a temporary file beside the log and renamed over it, so the log is never
/// removed first and a failure leaves it whole. Nothing here stops the start.
PrepareResult prepare(const QString &path, qint64 threshold = trimThreshold, qint64 keep = trimmedSize);

/// Opens the file for appending (creating it when missing) and makes each of the descriptors
/// write into it. A descriptor that cannot be redirected keeps writing where it did. True when
/// every descriptor was redirected.
bool redirectDescriptors(const QString &path, std::initializer_list<int> descriptors);

/// Flushes the C streams and sends standard output and standard error into the log, standard
/// output line-buffered so that its lines interleave with standard error's in order.
bool redirectStandardStreams(const QString &path);

/// One diagnostic line: "yyyy-MM-dd HH:mm:ss.zzz Korvane[pid:tid] message" with the time in UTC,
/// ending in a newline.
QByteArray formatLine(const QDateTime &time, qint64 processId, qint64 threadId, const QString &message);

/// Routes Qt's messages (qDebug, qInfo, qWarning, ...) to standard error as diagnostic lines
/// stamped with the current UTC time, one write per line, and the libraries' messages with them
/// (`routeLibraryMessages`).
void installMessageHandler();

/// Hands the messages the image libraries write through GLib's log (libvips' warnings about
/// damaged files, for one) to Qt's message handler, as one line each named after their source
/// ("VIPS: error in tile 0 x 56"), instead of the raw, unstamped lines with blank lines between
/// that GLib writes itself. Empty messages are dropped.
void routeLibraryMessages();

/// The part of a log that starts with the first line whose time stamp is later than `since`:
/// that line and every line after it, each followed by "\n". A start line is at least 25
/// characters long and begins with a "yyyy-MM-dd HH:mm:ss" stamp read as UTC. Bytes that are not
/// valid UTF-8 are replaced, never make the excerpt empty.
QString excerptSince(const QByteArray &log, const QDateTime &since);
/// The excerpt of the log file at `path`; empty when it cannot be read.
QString excerptSinceFile(const QString &path, const QDateTime &since);

} // namespace logFile

} // namespace platform
