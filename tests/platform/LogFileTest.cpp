/*
 * Checks the log-file helpers in platform::logFile: trimming a log that has grown past its limit,
 * creating a missing log's folder, pointing descriptors at the log for appending, stamping lines
 * in UTC, taking the part of a log written after a given time from bytes or a file, and turning
 * GLib messages into Qt messages.
 */
#include "platform/LogFile.h"

#include "support/MessageCapture.h"
#include "support/TestSupport.h"

#include <glib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::logFile::PrepareResult;

namespace {

// Repeats with a period of 23, so a tail taken from the wrong offset differs from the expected one
// unless the offset is off by a multiple of 23.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// Parses a time without an offset and then marks it as UTC, so the wall time is read as UTC and
// not as local time.
QDateTime utc(const char *text)
{
    QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

} // namespace

TEST(LogFile, PrepareCutsOnlyLogsOverTheLimitToTheirTail)
{
    struct Case
    {
        qint64 size;
        PrepareResult result;
        qint64 sizeAfter;
    };
    // The limit is exactly 10 MiB: a log of that size is left alone, while one byte more cuts it
    // to its last 1 MiB.
    const Case cases[] = {
        {0, PrepareResult::unchanged, 0},
        {10'485'760, PrepareResult::unchanged, 10'485'760},
        {10'485'761, PrepareResult::trimmed, 1'048'576},
        {12'000'003, PrepareResult::trimmed, 1'048'576},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        testsupport::TempDir dir;
        const QByteArray content = pattern(c.size);
        const QString path = dir.write(QStringLiteral("Korvane.log"), content);
        EXPECT_EQ(platform::logFile::prepare(path), c.result);
        const QByteArray after = testsupport::readFile(path);
        EXPECT_EQ(after.size(), c.sizeAfter);
        // The kept bytes must be the end of the old content, in order.
        EXPECT_TRUE(after == content.right(c.sizeAfter));
        // No temporary file is left beside the log.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("Korvane.log")});
    }
}

TEST(LogFile, PrepareMakesTheFolderOfAMissingLog)
{
    testsupport::TempDir dir;
    // Several levels of the folder are missing.
    const QString path = dir.file(QStringLiteral("state/Korvane/Korvane.log"));
    EXPECT_EQ(platform::logFile::prepare(path), PrepareResult::noFile);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("state/Korvane"))).isDir());
    // The folder is created, but the log itself is not.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Descriptors other than the runner's own are redirected, so the test never loses its output.
TEST(LogFile, RedirectedDescriptorsAppendToTheLog)
{
    testsupport::TempDir dir;
    const QString path = dir.write(QStringLiteral("Korvane.log"), "earlier run\n");
    // Writes to /dev/null vanish, so anything that later shows up in the log proves the
    // redirection.
    const int first = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int second = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    EXPECT_TRUE(platform::logFile::redirectDescriptors(path, {first, second}));
    EXPECT_EQ(::write(first, "out\n", 4), 4);
    EXPECT_EQ(::write(second, "err\n", 4), 4);
    // Each write lands after the earlier content, in the order written.
    EXPECT_EQ(testsupport::readFile(path), QByteArray("earlier run\nout\nerr\n"));

    // A log that cannot be opened leaves the descriptor where it wrote.
    EXPECT_FALSE(
        platform::logFile::redirectDescriptors(dir.file(QStringLiteral("missing/Korvane.log")), {first}));
    // The descriptor still writes into the log it was redirected to before.
    EXPECT_EQ(::write(first, "more\n", 5), 5);
    EXPECT_EQ(testsupport::readFile(path), QByteArray("earlier run\nout\nerr\nmore\n"));
    ::close(first);
    ::close(second);
}

TEST(LogFile, LinesCarryAUtcStamp)
{
    const QDateTime berlin =
        QDateTime::fromString(QStringLiteral("2024-05-01T11:30:12.345+02:00"), Qt::ISODateWithMs);
    // A time at +02:00 is written two hours earlier, in UTC with milliseconds, followed by the two
    // numbers in brackets and then the message.
    EXPECT_EQ(platform::logFile::formatLine(berlin, 4321, 4322, QStringLiteral("Started ✓")),
        QByteArray("2024-05-01 09:30:12.345 Korvane[4321:4322] Started ✓\n"));
}

TEST(LogFile, ExcerptStartsAtTheFirstLaterStamp)
{
    // A stamp must carry milliseconds, so the 10:00:00 line without them is not a start even
    // though its time is later than most cases.
    const QByteArray log = "2024-05-01 09:00:00.000 Korvane[1:1] before\n"
                           "2024-05-01 10:00:00 abcd\n" // 24 characters: never a start
                           "2024-05-01 10:00:01.000 Korvane[1:1] start\n"
                           "  continuation without a stamp\n"
                           "\n"
                           "2024-05-01 09:00:00.000 Korvane[1:1] older stamp, still copied\n";
    struct Case
    {
        const char *since;
        QString excerpt;
    };
    // The excerpt runs from the first line stamped later than the given time to the end, including
    // unstamped, blank and older-stamped lines, plus one closing newline.
    const QString fromStart =
        QStringLiteral("2024-05-01 10:00:01.000 Korvane[1:1] start\n"
                       "  continuation without a stamp\n"
                       "\n"
                       "2024-05-01 09:00:00.000 Korvane[1:1] older stamp, still copied\n"
                       "\n");
    // A time equal to the start line's stamp, or later than every stamp, gives an empty excerpt.
    const Case cases[] = {
        {"2024-05-01T09:30:00.000", fromStart},
        {"2024-05-01T10:00:00.500", fromStart},
        {"2024-05-01T10:00:01.000", QString()}, // not later than itself
        {"2024-06-01T00:00:00.000", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.since);
        EXPECT_EQ(platform::logFile::excerptSince(log, utc(c.since)), c.excerpt);
    }
}

TEST(LogFile, ExcerptSurvivesInvalidBytesAndReadsOwnStampsAsUtc)
{
    const QDateTime written = utc("2024-05-01T10:00:00.000");
    // Bytes that are not valid UTF-8 in an earlier line must not stop the search.
    QByteArray log = "2024-05-01 09:00:00.000 Korvane[1:1] child said \xff\xfe\n";
    log += platform::logFile::formatLine(written, 1, 1, QStringLiteral("mine"));
    const QString excerpt = platform::logFile::excerptSince(log, written.addSecs(-1));
    EXPECT_EQ(excerpt, QStringLiteral("2024-05-01 10:00:00.000 Korvane[1:1] mine\n\n"));
    EXPECT_TRUE(platform::logFile::excerptSince(log, written.addSecs(1)).isEmpty());
    // Two hours earlier, the first line's stamp counts as later too, so the excerpt starts there.
    EXPECT_TRUE(platform::logFile::excerptSince(log, written.addSecs(-7200))
                    .startsWith(QStringLiteral("2024-05-01 09")));

    testsupport::TempDir dir;
    // A missing file gives an empty excerpt.
    EXPECT_TRUE(platform::logFile::excerptSinceFile(dir.file(QStringLiteral("none.log")), written).isEmpty());
    // Reading from a file gives the same excerpt as reading the bytes.
    EXPECT_EQ(platform::logFile::excerptSinceFile(
                  dir.write(QStringLiteral("Korvane.log"), log), written.addSecs(-1)),
        excerpt);
}

TEST(LogFile, LibraryMessagesBecomeOneQtMessageEach)
{
    testsupport::MessageCapture capture;
    platform::logFile::routeLibraryMessages();
    // The trailing newline is dropped and the domain becomes a prefix; the whitespace-only message
    // that follows is dropped altogether.
    g_log("VIPS", G_LOG_LEVEL_WARNING, "error in tile 0 x 56\n");
    g_log("VIPS", G_LOG_LEVEL_WARNING, "  \n");
    // A message without a domain gets no prefix.
    g_log(nullptr, G_LOG_LEVEL_MESSAGE, "plain");
    // With G_MESSAGES_DEBUG unset, info and debug messages are dropped; once it names the domain,
    // info messages pass.
    g_unsetenv("G_MESSAGES_DEBUG");
    g_log("VIPS", G_LOG_LEVEL_INFO, "residual reducev by 0.445");
    g_log("VIPS", G_LOG_LEVEL_DEBUG, "reducev: 15 point mask");
    g_setenv("G_MESSAGES_DEBUG", "VIPS", TRUE);
    g_log("VIPS", G_LOG_LEVEL_INFO, "asked for");
    g_unsetenv("G_MESSAGES_DEBUG");
    // Restores GLib's default handler so later tests are unaffected.
    g_log_set_default_handler(g_log_default_handler, nullptr);
    EXPECT_EQ(capture.messages(),
        (QStringList {QStringLiteral("VIPS: error in tile 0 x 56"), QStringLiteral("plain"),
            QStringLiteral("VIPS: asked for")}));
}
