/*
 * Runs one piece of work on a detached thread while the calling thread polls for its end or a
 * cancellation. Both sides hold one Shared through a shared pointer, so it lives until whichever
 * side finishes last releases it.
 */
#include "platform/AbandonableWork.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::abandonableWork {

namespace {

// How often isCancelled is asked, and so about the longest a cancellation waits before run
// returns.
constexpr std::chrono::milliseconds askInterval {10};

/// What the waiting thread and the work's thread share; the last of them to go frees it.
struct Shared
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::atomic<bool> abandoned = false;
};

} // namespace

bool run(Work work, const std::function<bool()> &isCancelled)
{
    const auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, work] {
            work(shared->abandoned);
            {
                // Setting done under the mutex means the waiter cannot test its predicate and then
                // start waiting after the notification has already gone.
                const std::lock_guard lock(shared->mutex);
                shared->done = true;
            }
            shared->ended.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // No thread could start, so the work runs here and abandoned stays false.
        work(shared->abandoned);
        return true;
    }
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            if (shared->ended.wait_for(lock, askInterval, [&shared] { return shared->done; }))
                return true;
        }
        if (isCancelled && isCancelled()) {
            // Set before returning, so the work can see that nobody reads its result.
            shared->abandoned = true;
            return false;
        }
    }
}

} // namespace platform::abandonableWork
