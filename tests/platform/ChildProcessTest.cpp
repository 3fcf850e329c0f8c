/*
 * Starts real processes through ChildProcess and checks its life cycle of start, waitUntilExit,
 * state, exitCode and terminate. shell() wraps a script in /bin/sh -c so each test can pick exit
 * codes, signals and output. The cases cover normal exits and signal deaths, output sent to
 * /dev/null, and termination from another thread under changed signal settings. They also check
 * that start is refused after a termination request, for a program that can't run, and a second
 * time.
 */
#include "platform/ChildProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <thread>

using platform::ChildProcess;
using testsupport::TempDir;

namespace {

ChildProcess shell(const QString &script, const QStringList &arguments = {})
{
    // The "sh" argument becomes $0, so the extra arguments reach the script as $1 and onward.
    return ChildProcess(QStringLiteral("/bin/sh"),
        QStringList {QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments);
}

} // namespace

TEST(ChildProcess, ReportsTheExitCodeOrTheSignalThatEndedIt)
{
    struct Case
    {
        const char *script;
        int exitCode;
    };
    // A child ended by a signal reports 128 plus the signal number, as shells do, so SIGKILL gives
    // 137.
    for (const Case &c : {Case {"exit 0", 0}, Case {"exit 3", 3}, Case {"kill -KILL $$", 128 + SIGKILL}}) {
        SCOPED_TRACE(c.script);
        ChildProcess child = shell(QString::fromLatin1(c.script));
        ASSERT_TRUE(child.start());
        EXPECT_EQ(child.waitUntilExit(), c.exitCode);
        EXPECT_EQ(child.state(), ChildProcess::State::exited);
        EXPECT_EQ(child.exitCode(), c.exitCode);
        // A second wait answers at once with the same code; a late termination request is harmless.
        child.terminate();
        EXPECT_EQ(child.waitUntilExit(), c.exitCode);
    }
}

TEST(ChildProcess, OutputGoesNowhereAndAChattyChildNeverBlocks)
{
    TempDir dir;
    // The script writes into this file, passed as $1, where its descriptors 0, 1 and 2 point.
    const QString record = dir.file(QStringLiteral("fds"));
    // 4 MiB on each stream: far more than a pipe holds.
    ChildProcess child = shell(
        QStringLiteral("fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); echo \"$fds\" > \"$1\"; "
                       "head -c 4194304 /dev/zero; head -c 4194304 /dev/zero >&2; exit 0"),
        {record});
    ASSERT_TRUE(child.start());
    // That the wait returns at all shows the 8 MiB of output never filled a pipe the child could
    // block on.
    EXPECT_EQ(child.waitUntilExit(), 0);
    EXPECT_EQ(testsupport::readFile(record), QByteArray("/dev/null\n/dev/null\n/dev/null\n"));
}

TEST(ChildProcess, TerminationFromAnotherThreadEndsTheChildEvenWhenTheCallerIgnoresOrBlocksSigterm)
{
    enum class Caller { plain, ignoresSigterm, blocksSigterm };
    for (Caller caller : {Caller::plain, Caller::ignoresSigterm, Caller::blocksSigterm}) {
        SCOPED_TRACE(int(caller));
        // Saved so that the earlier disposition and mask are restored at the end of each round and
        // don't leak into later rounds.
        struct sigaction previous = {};
        sigset_t previousMask;
        // Ignored dispositions and the signal mask are inherited through fork and exec, so these
        // rounds check that the child still dies from SIGTERM.
        if (caller == Caller::ignoresSigterm) {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGTERM, &ignore, &previous);
        }
        if (caller == Caller::blocksSigterm) {
            sigset_t block;
            sigemptyset(&block);
            sigaddset(&block, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &block, &previousMask);
        }

        ChildProcess child(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(child.start());
        QElapsedTimer timer;
        timer.start();
        std::thread canceller([&child] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            child.terminate();
        });
        EXPECT_EQ(child.waitUntilExit(), 128 + SIGTERM);
        canceller.join();
        // The sleep lasts 30 s, so ending within 10 s shows the exit came from terminate.
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_TRUE(child.terminationRequested());

        if (caller == Caller::ignoresSigterm)
            sigaction(SIGTERM, &previous, nullptr);
        if (caller == Caller::blocksSigterm)
            pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    }
}

TEST(ChildProcess, NeverStartsAfterATerminationRequestOrWhenTheProgramIsMissing)
{
    TempDir dir;
    const QString marker = dir.file(QStringLiteral("ran"));
    ChildProcess terminatedFirst = shell(QStringLiteral("touch \"$1\""), {marker});
    // Asking for termination first makes start fail and leaves no process, so there is no exit
    // code to wait for.
    terminatedFirst.terminate();
    EXPECT_FALSE(terminatedFirst.start());
    EXPECT_EQ(terminatedFirst.waitUntilExit(), std::nullopt);
    EXPECT_EQ(terminatedFirst.state(), ChildProcess::State::notStarted);

    const QString notExecutable = dir.write(QStringLiteral("plain.txt"), "echo hi\n");
    // The three programs are a missing path, a file written as plain text and a folder. start must
    // fail for each and leave an error message.
    for (const QString &program : {dir.file(QStringLiteral("missing")), notExecutable, dir.path()}) {
        SCOPED_TRACE(program.toStdString());
        ChildProcess child(program, {});
        EXPECT_FALSE(child.start());
        EXPECT_FALSE(child.errorString().isEmpty());
        EXPECT_EQ(child.waitUntilExit(), std::nullopt);
    }

    ChildProcess twice = shell(QStringLiteral("exit 0"));
    ASSERT_TRUE(twice.start());
    // The second start is refused, yet the first child is still waited for normally.
    EXPECT_FALSE(twice.start());
    EXPECT_EQ(twice.waitUntilExit(), 0);
    // The marker would exist had the cancelled script ever run.
    EXPECT_FALSE(QFile::exists(marker));
}
