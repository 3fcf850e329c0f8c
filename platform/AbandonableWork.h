#pragma once

#include <atomic>
#include <functional>

namespace platform::abandonableWork {

/// The work handed to `run`; `abandoned` turns true when nobody waits for its result any more.
using Work = std::function<void(const std::atomic<bool> &abandoned)>;

/// Runs `work` on a thread of its own while the calling thread waits for it and asks `isCancelled`
/// every few milliseconds: for library calls that a stop cannot interrupt often enough. Returns
/// true when the work ended (what it wrote is then the caller's to read), false as soon as
/// `isCancelled` said yes: the caller goes on at once and the work is left to end by itself, with
/// `abandoned` set. The work must therefore own everything it touches (capture shared pointers),
/// and should look at `abandoned` often and give up, so that its memory goes soon; it must not
/// throw. Without a thread to spare the work runs on the calling thread, to its end.
bool run(Work work, const std::function<bool()> &isCancelled);

} // namespace platform::abandonableWork
