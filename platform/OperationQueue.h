#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

/// One unit of work for an OperationQueue. Subclasses implement `main()` and check
/// `isCancelled()` at their cancellation points; `cancel()` may be overridden to interrupt
/// blocking work (call the base first).
class Operation
{
public:
    virtual ~Operation() = default;

    virtual void main() = 0;

    /// Marks the operation cancelled. Safe from any thread; an operation cancelled before it
    /// starts never runs `main()`.
    virtual void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const { return m_executing.load(); }
    bool isFinished() const { return m_finished.load(); }

private:
    friend class OperationQueue;
    std::atomic<bool> m_cancelled {false};
    std::atomic<bool> m_executing {false};
    std::atomic<bool> m_finished {false};
};

/// Runs operations on its own worker threads, at most `maxConcurrentOperationCount` at once, in
/// the order they were added. The destructor cancels what is left and waits for the running ones.
class OperationQueue
{
public:
    explicit OperationQueue(int maxConcurrentOperationCount = 1);
    ~OperationQueue();
    OperationQueue(const OperationQueue &) = delete;
    OperationQueue &operator=(const OperationQueue &) = delete;

    /// The width; values below 1 count as 1. A change applies to operations started afterwards.
    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    void addOperation(std::shared_ptr<Operation> operation);
    /// Wraps a function in an operation.
    std::shared_ptr<Operation> addOperation(std::function<void()> work);

    /// Cancels every operation that is queued or running. Queued ones are dropped without running.
    void cancelAllOperations();
    /// Blocks until no operation is queued or running.
    void waitUntilAllOperationsAreFinished();
    /// Calls `handler` once, as soon as no operation is queued or running: at once on the calling
    /// thread when none is, else on the thread that ends the last one (a worker, or the caller of
    /// `cancelAllOperations`). For waiting without blocking the thread that waits.
    void notifyWhenIdle(std::function<void()> handler);
    /// Operations queued or running.
    int operationCount() const;

private:
    void workerLoop();
    void spawnWorkersLocked();
    /// The idle handlers to call now that the queue is idle; none while it is not.
    std::vector<std::function<void()>> takeIdleHandlersLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_idle;
    std::deque<std::shared_ptr<Operation>> m_pending;
    std::vector<std::shared_ptr<Operation>> m_running;
    std::vector<std::thread> m_workers;
    std::vector<std::function<void()>> m_idleHandlers;
    int m_width = 1;
    bool m_stopping = false;
};

} // namespace platform
