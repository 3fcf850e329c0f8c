/*
 * Checks that OperationQueue never runs more than its width at once and clamps widths below one.
 * It also checks that a cancel drops queued work and flags running work, that cancelled operations
 * end finished without running, that idleness is reported once per wait, and that destruction
 * cancels and waits. A last test checks that mainThread::post defers work to the main thread.
 * BlockingOperation holds its thread until released or cancelled, which lets the tests pin
 * operations in the running state.
 */
#include "platform/OperationQueue.h"
#include "platform/MainThread.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using platform::Operation;
using platform::OperationQueue;
using namespace std::chrono_literals;

namespace {

// Records how many operations run at the same time.
struct Concurrency
{
    std::atomic<int> running {0};
    std::atomic<int> peak {0};
    std::atomic<int> done {0};

    // Raises peak to the current running count. compare_exchange_weak reloads seen on failure, so
    // the loop stops once peak is at least now, even when other threads race.
    void enter()
    {
        const int now = ++running;
        int seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) { }
    }
    void leave()
    {
        --running;
        ++done;
    }
};

class BlockingOperation : public Operation
{
public:
    explicit BlockingOperation(std::atomic<bool> &release, std::atomic<int> &started, std::atomic<int> &ran)
        : m_release(release)
        , m_started(started)
        , m_ran(ran)
    { }
    void main() override
    {
        ++m_started;
        // Polls every millisecond. Cancelling is the only other way out, so a test that neither
        // releases nor cancels would never finish.
        while (!m_release.load() && !isCancelled())
            std::this_thread::sleep_for(1ms);
        // Counted even when the loop was left through a cancel, so ran counts every operation that
        // ended after starting.
        ++m_ran;
    }

private:
    std::atomic<bool> &m_release;
    std::atomic<int> &m_started;
    std::atomic<int> &m_ran;
};

} // namespace

TEST(OperationQueue, RunsAtMostItsWidthAtOnce)
{
    for (int width : {1, 3, 5}) {
        Concurrency concurrency;
        OperationQueue queue(width);
        for (int i = 0; i < 20; ++i) {
            queue.addOperation([&concurrency] {
                concurrency.enter();
                std::this_thread::sleep_for(5ms);
                concurrency.leave();
            });
        }
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(concurrency.done.load(), 20);
        // Twenty 5 ms tasks are enough to fill every slot, so the peak must equal the width
        // exactly, not just stay below it.
        EXPECT_EQ(concurrency.peak.load(), width) << "width " << width;
        EXPECT_EQ(queue.operationCount(), 0);
    }
}

TEST(OperationQueue, WidthBelowOneCountsAsOne)
{
    OperationQueue queue(0);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 1);
    queue.setMaxConcurrentOperationCount(-3);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 1);
}

TEST(OperationQueue, CancelAllDropsQueuedWorkAndFlagsRunningWork)
{
    std::atomic<bool> release {false};
    std::atomic<int> started {0};
    std::atomic<int> ran {0};
    OperationQueue queue(2);
    std::vector<std::shared_ptr<BlockingOperation>> operations;
    for (int i = 0; i < 6; ++i) {
        operations.push_back(std::make_shared<BlockingOperation>(release, started, ran));
        queue.addOperation(operations.back());
    }
    // Width 2 lets exactly two start; waiting for both fixes which ones are running when the
    // cancel comes.
    ASSERT_TRUE(testsupport::waitUntil([&] { return started.load() == 2; }));
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(started.load(), 2); // the four queued ones never started
    // The two running ones leave their wait through isCancelled, since release is never set.
    EXPECT_EQ(ran.load(), 2);
    for (const auto &operation : operations) {
        EXPECT_TRUE(operation->isCancelled());
        EXPECT_TRUE(operation->isFinished());
        EXPECT_FALSE(operation->isExecuting());
    }
    // The queue goes on working after a cancel.
    std::atomic<int> later {0};
    queue.addOperation([&later] { ++later; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(later.load(), 1);
}

TEST(OperationQueue, AnOperationCancelledBeforeItStartsNeverRuns)
{
    std::atomic<int> runs {0};
    OperationQueue queue(1);
    std::atomic<bool> release {false};
    std::atomic<int> started {0};
    std::atomic<int> ran {0};
    queue.addOperation(std::make_shared<BlockingOperation>(release, started, ran));
    auto second = queue.addOperation([&runs] { ++runs; });
    second->cancel();
    // Without the release, the first operation would block forever and the wait below would not
    // return.
    release = true;
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(second->isFinished());
}

// Whoever waits without blocking is told once the queue is idle: at once when it is, after the
// last running operation otherwise, and when a cancel leaves nothing running.
TEST(OperationQueue, IdleIsToldOnceWhenTheLastOperationEnds)
{
    std::atomic<bool> release {false};
    std::atomic<int> started {0};
    std::atomic<int> ran {0};
    OperationQueue queue(1);
    std::atomic<int> toldWhenIdle {0};
    queue.notifyWhenIdle([&] { ++toldWhenIdle; });
    // Read straight after the call with no wait, so an idle queue must call back before
    // notifyWhenIdle returns.
    EXPECT_EQ(toldWhenIdle.load(), 1);

    std::atomic<int> toldAfterWork {0};
    // -1 marks that the callback has not run yet.
    std::atomic<int> ranWhenTold {-1};
    queue.addOperation(std::make_shared<BlockingOperation>(release, started, ran));
    queue.addOperation(std::make_shared<BlockingOperation>(release, started, ran));
    queue.notifyWhenIdle([&] {
        ranWhenTold = ran.load();
        ++toldAfterWork;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return started.load() == 1; }));
    EXPECT_EQ(toldAfterWork.load(), 0);
    release = true;
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toldAfterWork.load() == 1; }));
    // The callback saw both operations done, so with one still queued it waited for the last
    // operation, not the first.
    EXPECT_EQ(ranWhenTold.load(), 2);

    // After a cancel, once the running operation has noticed it.
    std::atomic<int> toldOnCancel {0};
    release = false;
    queue.addOperation(std::make_shared<BlockingOperation>(release, started, ran));
    // started counts across the whole test, so 3 means the third operation is now running.
    ASSERT_TRUE(testsupport::waitUntil([&] { return started.load() == 3; }));
    queue.notifyWhenIdle([&] { ++toldOnCancel; });
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(testsupport::waitUntil([&] { return toldOnCancel.load() == 1; }));
    // The earlier callback does not fire again at this second idle moment.
    EXPECT_EQ(toldAfterWork.load(), 1);
}

TEST(OperationQueue, DestructionCancelsAndWaits)
{
    std::atomic<bool> release {false};
    std::atomic<int> started {0};
    std::atomic<int> ran {0};
    {
        OperationQueue queue(1);
        for (int i = 0; i < 3; ++i)
            queue.addOperation(std::make_shared<BlockingOperation>(release, started, ran));
        // One runs and two wait. Leaving the scope with release never set means only a cancel in
        // the destructor lets the running one end.
        ASSERT_TRUE(testsupport::waitUntil([&] { return started.load() == 1; }));
    }
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(started.load(), 1);
}

TEST(MainThread, PostIsAlwaysAsynchronousAndRunsOnTheMainThread)
{
    ASSERT_TRUE(platform::mainThread::isMainThread());
    bool ran = false;
    platform::mainThread::post([&ran] { ran = true; });
    // Checked right after a post from the main thread: the callable has been queued, not run.
    EXPECT_FALSE(ran); // not run inline, even from the main thread
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran; }));

    std::atomic<bool> onMain {false};
    // Starts true so that only the worker's own report can make it false.
    std::atomic<bool> workerSawMain {true};
    std::thread worker([&] {
        workerSawMain = platform::mainThread::isMainThread();
        platform::mainThread::post([&] { onMain = platform::mainThread::isMainThread(); });
    });
    worker.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return onMain.load(); }));
    EXPECT_FALSE(workerSawMain.load());
}
