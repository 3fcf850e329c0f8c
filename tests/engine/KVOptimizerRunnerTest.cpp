/*
 * Tests KVOptimizerRunner, which runs an external optimiser program on one file as a child
 * process. FakeOptimizer stands in for the program and records each call's arguments and each
 * termination. UseOptimizer points the runner at it for one scope and resets the path afterwards.
 * Host plays the calling operation: the runner hands it the child through setOptimizationProcess
 * and polls isCancelled, while the test's cancel sets the flag and terminates whatever child the
 * host holds.
 */
#include "engine/KVOptimizerRunner.h"

#include "support/FakeOptimizer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <mutex>
#include <thread>

using Level = KVOptimizeSettings::KVOptimizationLevel;

namespace {

// What the processing operation does for the runner: keeps the child and terminates it on cancel.
class Host : public KVOptimizerHost
{
public:
    // The runner may store the child while cancel runs on another thread, so the pointer is
    // guarded by the mutex.
    void setOptimizationProcess(std::shared_ptr<platform::ChildProcess> process) override
    {
        std::lock_guard lock(m_mutex);
        m_process = std::move(process);
    }
    bool isCancelled() const override { return m_cancelled; }
    void cancel()
    {
        // The flag is set first, then any child already handed over is terminated under the lock.
        // A child handed over later is left to the runner's check of isCancelled.
        m_cancelled = true;
        std::lock_guard lock(m_mutex);
        if (m_process)
            m_process->terminate();
    }
    std::shared_ptr<platform::ChildProcess> process()
    {
        std::lock_guard lock(m_mutex);
        return m_process;
    }

private:
    std::atomic<bool> m_cancelled {false};
    std::mutex m_mutex;
    std::shared_ptr<platform::ChildProcess> m_process;
};

// Points the runner at a program for the length of a test.
struct UseOptimizer
{
    explicit UseOptimizer(const QString &path) { KVOptimizerRunner::setExecutablePathForTesting(path); }
    // Restores the default lookup on scope exit, even when an assertion ends the test early.
    ~UseOptimizer() { KVOptimizerRunner::setExecutablePathForTesting(std::nullopt); }
};

// The argument order is fixed: -i and its count, three metadata-keeping flags, then the file path
// as a single argument even when it contains spaces.
QStringList expectedArguments(const char *iterations, const QString &path)
{
    return {QStringLiteral("-i"), QString::fromLatin1(iterations), QStringLiteral("--jpeg-keep-all-metadata"),
        QStringLiteral("--keep-exif"), QStringLiteral("--keep-icc-profile"), path};
}

} // namespace

// The levels map to iteration counts 1, 5, 10, 15 and 20. runOptimizer returns true for any exit
// code, 143 included, as long as the program ran.
TEST(KVOptimizerRunner, PassesTheIterationCountOfEachLevelAndIgnoresTheExitStatus)
{
    struct Case
    {
        Level level;
        const char *iterations;
        int exitCode;
    };
    const QString path = QStringLiteral("/out/a photo.jpg");
    for (const Case &c : {Case {Level::first, "1", 0}, Case {Level::second, "5", 1},
             Case {Level::third, "10", 0}, Case {Level::fourth, "15", 3}, Case {Level::fifth, "20", 143}}) {
        SCOPED_TRACE(c.iterations);
        EXPECT_EQ(KVOptimizerRunner::arguments(path, c.level), expectedArguments(c.iterations, path));

        FakeOptimizer optimizer({.exitCode = c.exitCode});
        UseOptimizer use(optimizer.path());
        Host host;
        EXPECT_TRUE(KVOptimizerRunner::runOptimizer(path, c.level, host));
        EXPECT_EQ(optimizer.calls(), QList<QStringList> {expectedArguments(c.iterations, path)});
        ASSERT_TRUE(host.process());
        EXPECT_EQ(host.process()->exitCode(), c.exitCode);
    }
}

// executablePath yields nothing for the default lookup, a missing file, a script without execute
// permission and a directory. runOptimizer then returns false and never hands the host a process.
TEST(KVOptimizerRunner, FailsWithoutAnInstalledExecutableProgram)
{
    testsupport::TempDir dir;
    const QString notExecutable = dir.write(QStringLiteral("leanify"), "#!/bin/sh\nexit 0\n");
    // The test program's own folder holds no optimiser, and neither do these.
    for (const std::optional<QString> &program :
        {std::optional<QString>(), std::optional<QString>(dir.file(QStringLiteral("missing"))),
            std::optional<QString>(notExecutable), std::optional<QString>(dir.path())}) {
        SCOPED_TRACE(program.value_or(QStringLiteral("(installed)")).toStdString());
        KVOptimizerRunner::setExecutablePathForTesting(program);
        Host host;
        EXPECT_EQ(KVOptimizerRunner::executablePath(), std::nullopt);
        EXPECT_FALSE(KVOptimizerRunner::runOptimizer(dir.file(QStringLiteral("a.png")), Level::third, host));
        EXPECT_FALSE(host.process());
    }
    // Reset by hand, because this test sets the path directly rather than through UseOptimizer.
    KVOptimizerRunner::setExecutablePathForTesting(std::nullopt);
}

// The fake sleeps for 30 seconds, so finishing in under 10 seconds shows that the cancel ended the
// child.
TEST(KVOptimizerRunner, ACancelTerminatesTheRunningChildOrKeepsItFromStarting)
{
    FakeOptimizer optimizer({.seconds = 30});
    UseOptimizer use(optimizer.path());

    Host running;
    QElapsedTimer timer;
    timer.start();
    std::thread canceller([&] {
        // Waits until the fake has recorded its call, so the cancel reaches a running child rather
        // than one not yet started.
        testsupport::waitUntil([&] { return !optimizer.calls().isEmpty(); }, 10000);
        running.cancel();
    });
    EXPECT_TRUE(KVOptimizerRunner::runOptimizer(QStringLiteral("/out/a.png"), Level::fifth, running));
    canceller.join();
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(testsupport::waitUntil([&] { return optimizer.terminations() == 1; }));

    Host cancelledFirst;
    cancelledFirst.cancel();
    // A host cancelled before the run still gets a process object and a true result, but the child
    // never starts and the fake records no second call.
    EXPECT_TRUE(KVOptimizerRunner::runOptimizer(QStringLiteral("/out/b.png"), Level::fifth, cancelledFirst));
    EXPECT_EQ(optimizer.calls().size(), 1);
    ASSERT_TRUE(cancelledFirst.process());
    EXPECT_EQ(cancelledFirst.process()->state(), platform::ChildProcess::State::notStarted);
}
