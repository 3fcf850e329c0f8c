/*
 * Keeps queued operations in a first-in-first-out deque and started ones in a running list, both
 * under one mutex. Worker threads take from the front of the deque while fewer than the width are
 * running. Workers sleep on m_workAvailable, while waitUntilAllOperationsAreFinished sleeps on
 * m_idle. Idle handlers and cancel() calls are collected under the lock and run after it is
 * released, so they may call back into the queue.
 */
#include "platform/OperationQueue.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

class FunctionOperation final : public Operation
{
public:
    explicit FunctionOperation(std::function<void()> work)
        : m_work(std::move(work))
    { }
    void main() override { m_work(); }

private:
    std::function<void()> m_work;
};

} // namespace

OperationQueue::OperationQueue(int maxConcurrentOperationCount)
    : m_width(std::max(1, maxConcurrentOperationCount))
{ }

OperationQueue::~OperationQueue()
{
    // Queued work is dropped first, so waking the workers with m_stopping set only lets running
    // operations finish; join waits for them.
    cancelAllOperations();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workAvailable.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(m_mutex);
        m_width = std::max(1, count);
        spawnWorkersLocked();
    }
    // A wider queue may let several waiting workers start at once, so all of them are woken.
    m_workAvailable.notify_all();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_width;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(operation));
        spawnWorkersLocked();
    }
    m_workAvailable.notify_one();
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> work)
{
    auto operation = std::make_shared<FunctionOperation>(std::move(work));
    addOperation(operation);
    return operation;
}

void OperationQueue::cancelAllOperations()
{
    std::vector<std::shared_ptr<Operation>> toCancel;
    std::vector<std::function<void()>> idleHandlers;
    {
        std::lock_guard lock(m_mutex);
        toCancel.assign(m_pending.begin(), m_pending.end());
        toCancel.insert(toCancel.end(), m_running.begin(), m_running.end());
        // Queued operations never reach a worker, so they are marked finished here; running ones
        // are marked by their worker once main returns.
        for (const auto &operation : m_pending)
            operation->m_finished.store(true);
        m_pending.clear();
        // Empty unless nothing is running any more.
        idleHandlers = takeIdleHandlersLocked();
    }
    // cancel() may be overridden to interrupt work; call it without holding the queue's lock.
    for (const auto &operation : toCancel)
        operation->cancel();
    m_idle.notify_all();
    for (const auto &handler : idleHandlers)
        handler();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_mutex);
    // Must not be called from an operation's main on this queue, because that operation stays in
    // the running list until main returns.
    m_idle.wait(lock, [this] { return m_pending.empty() && m_running.empty(); });
}

void OperationQueue::notifyWhenIdle(std::function<void()> handler)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending.empty() || !m_running.empty()) {
            m_idleHandlers.push_back(std::move(handler));
            return;
        }
    }
    handler();
}

std::vector<std::function<void()>> OperationQueue::takeIdleHandlersLocked()
{
    if (!m_pending.empty() || !m_running.empty())
        return {};
    return std::exchange(m_idleHandlers, {});
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_pending.size() + m_running.size());
}

// Workers are started lazily, one per concurrent slot that has work, and stay until the queue
// is destroyed; a narrower width simply leaves the extra ones waiting.
void OperationQueue::spawnWorkersLocked()
{
    // Width 4 with one running and two queued wants three workers; with ten queued it wants four.
    const size_t wanted = std::min<size_t>(size_t(m_width), m_running.size() + m_pending.size());
    while (m_workers.size() < wanted)
        m_workers.emplace_back([this] { workerLoop(); });
}

void OperationQueue::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAvailable.wait(
            lock, [this] { return m_stopping || (!m_pending.empty() && int(m_running.size()) < m_width); });
        if (m_stopping)
            return;
        std::shared_ptr<Operation> operation = std::move(m_pending.front());
        m_pending.pop_front();
        // The operation moves to the running list and is marked executing before the lock is
        // released, so operationCount and the idle checks still count it.
        m_running.push_back(operation);
        operation->m_executing.store(true);
        lock.unlock();

        // An operation cancelled while queued skips main but is still marked finished below.
        if (!operation->isCancelled())
            operation->main();

        lock.lock();
        operation->m_executing.store(false);
        operation->m_finished.store(true);
        std::erase(m_running, operation);
        const bool idle = m_pending.empty() && m_running.empty();
        const std::vector<std::function<void()>> idleHandlers = takeIdleHandlersLocked();
        lock.unlock();
        operation.reset(); // release the operation outside the lock
        if (idle)
            m_idle.notify_all();
        for (const auto &handler : idleHandlers)
            handler();
        // The freed slot may let a waiting worker start the next queued operation.
        m_workAvailable.notify_one();
        lock.lock();
    }
}

} // namespace platform
