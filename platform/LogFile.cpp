/*
 * Prepares, fills and reads back the log file. At start, prepare trims an oversized log and
 * redirectStandardStreams points descriptors 1 and 2 at it. installMessageHandler then sends Qt
 * and GLib messages through writeMessage as stamped lines on standard error, and so into the file.
 * excerptSince later cuts the log from the first stamp after a given moment.
 */
#include "platform/LogFile.h"

#include "platform/NativePaths.h"
#include "platform/PlatformLog.h"

#include <glib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform::logFile {

PrepareResult prepare(const QString &path, qint64 threshold, qint64 keep)
{
    QDir().mkpath(QFileInfo(path).absolutePath());

    QFile log(path);
    if (!log.exists())
        return PrepareResult::noFile;
    if (!log.open(QIODevice::ReadOnly))
        return PrepareResult::failed;
    const qint64 size = log.size();
    if (size <= threshold)
        return PrepareResult::unchanged;

    // Only the tail is read; the size is the one of the file we hold open, so what we write back
    // is exactly its last `keep` bytes.
    keep = std::min(keep, size);
    // A log of 12,000,000 bytes is above the 10,485,760 threshold, so with keep at 1,048,576 the
    // read starts at 10,951,424.
    if (!log.seek(size - keep))
        return PrepareResult::failed;
    const QByteArray tail = log.read(keep);
    log.close();
    if (tail.size() != keep)
        return PrepareResult::failed;

    QSaveFile replacement(path);
    // Without the fallback, a folder where no temporary file can be made fails the save instead of
    // truncating the log in place.
    replacement.setDirectWriteFallback(false);
    if (!replacement.open(QIODevice::WriteOnly) || replacement.write(tail) != tail.size())
        return PrepareResult::failed;
    return replacement.commit() ? PrepareResult::trimmed : PrepareResult::failed;
}

bool redirectDescriptors(const QString &path, std::initializer_list<int> descriptors)
{
    const QByteArray nativePath = NativePaths::toNative(path);
    // O_APPEND puts each write at the current end of the file. dup2 clears O_CLOEXEC on the
    // targets, so only this descriptor closes on exec.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool all = true;
    for (int target : descriptors) {
        if (::dup2(fd, target) < 0)
            all = false;
    }
    ::close(fd);
    return all;
}

bool redirectStandardStreams(const QString &path)
{
    // Flushing first sends the output buffered so far to the old destinations before the
    // descriptors change.
    std::fflush(stdout);
    std::fflush(stderr);
    const bool redirected = redirectDescriptors(path, {STDOUT_FILENO, STDERR_FILENO});
    // Writing to a file, standard output would otherwise be fully buffered.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return redirected;
}

QByteArray formatLine(const QDateTime &time, qint64 processId, qint64 threadId, const QString &message)
{
    QByteArray line = time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    line += " Korvane[" + QByteArray::number(processId) + ':' + QByteArray::number(threadId) + "] ";
    line += message.toUtf8();
    line += '\n';
    return line;
}

namespace {

void writeMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QByteArray line = formatLine(QDateTime::currentDateTimeUtc(), ::getpid(), ::gettid(), message);
    // One write per line keeps lines of several threads apart.
    qsizetype written = 0;
    // write may accept only part of the line; the loop goes on with the rest and gives up on an
    // error or a zero return.
    while (written < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.constData() + written, size_t(line.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
}

// The stamp's own layout plus at least one more character of the line.
constexpr qsizetype minimumStartLineLength = 25;
constexpr qsizetype stampLength = 19;

bool startsExcerpt(const QString &line, const QDateTime &since)
{
    if (line.size() < minimumStartLineLength)
        return false;
    // Only the first 19 characters, the stamp down to the second, are parsed; milliseconds and the
    // text after them are ignored.
    QDateTime stamp = QDateTime::fromString(line.left(stampLength), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!stamp.isValid())
        return false;
    stamp.setTimeSpec(Qt::UTC);
    return stamp > since;
}

void forwardLibraryMessage(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    // Chatter (libvips reports every resampling step at info level) stays out of the log unless
    // G_MESSAGES_DEBUG asks for that domain, as glib's own handler does.
    if (g_log_writer_default_would_drop(level, domain))
        return;
    // simplified turns inner newlines and runs of whitespace into single spaces and trims the
    // ends, so each message becomes one line.
    const QString text = QString::fromUtf8(message ? message : "").simplified();
    if (text.isEmpty())
        return;
    const QString line =
        domain && *domain ? QStringLiteral("%1: %2").arg(QString::fromUtf8(domain), text) : text;
    // GLib's error, critical and warning levels become Qt warnings, message and info become info,
    // and every other level becomes debug.
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
        qCWarning(lcPlatform).noquote() << line;
    else if (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO))
        qCInfo(lcPlatform).noquote() << line;
    else
        qCDebug(lcPlatform).noquote() << line;
}

} // namespace

void installMessageHandler()
{
    qInstallMessageHandler(writeMessage);
    routeLibraryMessages();
}

void routeLibraryMessages()
{
    g_log_set_default_handler(forwardLibraryMessage, nullptr);
}

QString excerptSince(const QByteArray &log, const QDateTime &since)
{
    QString excerpt;
    bool copying = false;
    const QStringList lines = QString::fromUtf8(log).split(u'\n');
    for (const QString &line : lines) {
        if (!copying && !startsExcerpt(line, since))
            continue;
        // Once the first later stamp is found, every following line is copied, stamped or not, so
        // unstamped output of the redirected streams stays in the excerpt.
        copying = true;
        excerpt += line;
        excerpt += u'\n';
    }
    return excerpt;
}

QString excerptSinceFile(const QString &path, const QDateTime &since)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return excerptSince(log.readAll(), since);
}

} // namespace platform::logFile
