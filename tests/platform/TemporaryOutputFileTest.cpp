#include "platform/TemporaryOutputFile.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::TemporaryOutputFile;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

bool writeAll(TemporaryOutputFile &file, const QByteArray &bytes)
{
    return ::write(file.descriptor(), bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(TemporaryOutputFile, ANameTakenAfterItWasChosenIsNeverReplaced)
{
    TempDir dir;
    const QString target = dir.file(QStringLiteral("photo.jpg"));

    // Nowhere else to go: the commit fails, the other file stays and no temporary file is left.
    {
        TemporaryOutputFile file(target);
        ASSERT_TRUE(file.isValid());
        ASSERT_TRUE(writeAll(file, "mine"));
        dir.write(QStringLiteral("photo.jpg"), "theirs");
        EXPECT_FALSE(file.commitWithoutReplacing().has_value());
        EXPECT_FALSE(file.errorString().isEmpty());
    }
    EXPECT_EQ(readFile(target), "theirs");
    EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("photo.jpg")});

    // The next names are asked for until one is free; taken ones are passed over.
    dir.write(QStringLiteral("photo 2.jpg"), "also theirs");
    int counter = 1;
    TemporaryOutputFile file(target);
    ASSERT_TRUE(writeAll(file, "mine"));
    const std::optional<QString> placed = file.commitWithoutReplacing(
        [&] { return std::optional(dir.file(QStringLiteral("photo %1.jpg").arg(++counter))); });
    ASSERT_EQ(placed, dir.file(QStringLiteral("photo 3.jpg")));
    EXPECT_EQ(readFile(*placed), "mine");
    EXPECT_EQ(readFile(target), "theirs");
    EXPECT_EQ(readFile(dir.file(QStringLiteral("photo 2.jpg"))), "also theirs");
    EXPECT_EQ(entries(dir.path()).size(), 3);
}

TEST(TemporaryOutputFile, WritersRacingForTheSameNamesKeepEveryFile)
{
    // Several writers (as two batches writing into one folder) that each choose names without
    // knowing of the others: every file written ends up under a name of its own.
    TempDir dir;
    constexpr int writers = 6;
    constexpr int filesPerWriter = 25;
    std::atomic<int> failures {0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < filesPerWriter; ++i) {
                int counter = 1;
                const auto name = [&] { return dir.file(QStringLiteral("out %1.jpg").arg(counter)); };
                TemporaryOutputFile file(name());
                const QByteArray contents = QByteArray::number(w * 1000 + i);
                if (!file.isValid() || !writeAll(file, contents) || !file.commitWithoutReplacing([&] {
                        ++counter;
                        return std::optional(name());
                    }))
                    ++failures;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    const QStringList names = entries(dir.path());
    ASSERT_EQ(names.size(), writers * filesPerWriter);
    QSet<QByteArray> contents;
    for (const QString &name : names)
        contents.insert(readFile(dir.file(name)));
    EXPECT_EQ(contents.size(), writers * filesPerWriter);
}

// A writer that was killed leaves its temporary file behind; the next one into the folder removes
// it, but only when no running process owns it, and nothing that is not such a file.
TEST(TemporaryOutputFile, LeftoversOfWritersThatEndedAreRemovedAndNothingElse)
{
    TempDir dir;
    // A process that has ended, and one that runs for the length of the test.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedId = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted());
    const qint64 runningId = running.processId();
    const auto leftover = [](const char *stem, qint64 owner) {
        return QStringLiteral(".%1.0123456789abcdef.p%2.kvtmp").arg(QLatin1String(stem)).arg(owner);
    };
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(12, 0));

    struct Case
    {
        const char *name;
        QString fileName;
        bool removed;
        /// Done to the file once written.
        std::function<void(const QString &path)> prepare = {};
    };
    int lock = -1;
    const Case cases[] = {
        {"its owner ended", leftover("a.jpg", endedId), true},
        {"its owner's id now names a process started after it was written", leftover("b.jpg", runningId),
            true,
            [&](const QString &path) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
            }},
        {"its owner runs", leftover("c.jpg", runningId), false},
        {"this process owns it", leftover("d.jpg", ::getpid()), false},
        {"a writer holds its lock", leftover("e.jpg", endedId), false,
            [&](const QString &path) {
                lock = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_EQ(::flock(lock, LOCK_EX), 0);
            }},
        {"no owner in its name", QStringLiteral(".f.jpg.0123456789abcdef.kvtmp"), false},
        {"not hidden", leftover("g.jpg", endedId).mid(1), false},
        {"another ending", leftover("h.jpg", endedId) + QStringLiteral(".jpg"), false},
        {"a link", leftover("i.jpg", endedId), false,
            [&](const QString &path) {
                QFile::remove(path);
                ASSERT_TRUE(QFile::link(dir.write(QStringLiteral("target.jpg"), "kept"), path));
            }},
        {"a folder", leftover("j.jpg", endedId), false,
            [&](const QString &path) {
                QFile::remove(path);
                ASSERT_TRUE(QDir().mkdir(path));
            }},
        {"in a sub-folder", QStringLiteral("sub/") + leftover("k.jpg", endedId), false},
    };
    int expectedRemovals = 0;
    for (const Case &c : cases) {
        const QString path = dir.write(c.fileName, "partial output");
        if (c.prepare)
            c.prepare(path);
        expectedRemovals += c.removed ? 1 : 0;
    }

    EXPECT_EQ(TemporaryOutputFile::removeLeftovers(dir.path()), expectedRemovals);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo(dir.file(c.fileName)).exists() || QFileInfo(dir.file(c.fileName)).isSymLink(),
            !c.removed);
    }
    EXPECT_EQ(readFile(dir.file(QStringLiteral("target.jpg"))), "kept");
    ::close(lock);
    running.kill();
    running.waitForFinished();
}

// In a folder everyone may write into, a leftover of another user's ended writer is theirs to
// clear: only the running user's own are removed. Root gives a file away to another user; any
// user can ask as if they were another one.
TEST(TemporaryOutputFile, AnotherUsersLeftoversStay)
{
    TempDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0); // shared, not sticky
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedId = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const auto leftover = [&](const char *stem) {
        return dir.write(
            QStringLiteral(".%1.0123456789abcdef.p%2.kvtmp").arg(QLatin1String(stem)).arg(endedId),
            "partial output");
    };
    const QString ours = leftover("a.jpg");
    const uid_t someoneElse = ::geteuid() == 0 ? 65534 : ::geteuid() + 1;

    EXPECT_EQ(TemporaryOutputFile::removeLeftovers(dir.path(), someoneElse), 0);
    EXPECT_TRUE(QFile::exists(ours));
    QString theirs;
    if (::geteuid() == 0) {
        theirs = leftover("b.jpg");
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), someoneElse, someoneElse), 0);
    }
    EXPECT_EQ(TemporaryOutputFile::removeLeftovers(dir.path()), 1);
    EXPECT_FALSE(QFile::exists(ours));
    if (!theirs.isEmpty())
        EXPECT_TRUE(QFile::exists(theirs));
}

// A file being written is never a leftover, also while its writers open and close it by its path.
TEST(TemporaryOutputFile, AFileBeingWrittenIsNeverTakenForALeftover)
{
    TempDir dir;
    TemporaryOutputFile file(dir.file(QStringLiteral("photo.jpg")));
    ASSERT_TRUE(file.isValid());
    EXPECT_TRUE(QFileInfo(file.path()).fileName().endsWith(QStringLiteral(".p%1.kvtmp").arg(::getpid())));
    ASSERT_TRUE(file.closeDescriptor());
    // The lock is held even where the owner's id would not be recognised.
    const int other = ::open(QFile::encodeName(file.path()).constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    EXPECT_EQ(TemporaryOutputFile::removeLeftovers(dir.path()), 0);
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("photo.jpg")});
}
