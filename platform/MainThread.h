#pragma once

#include <functional>

namespace platform::mainThread {

/// Queues `work` to run on the main thread's event loop. Always asynchronous, also when called on
/// the main thread: the work runs after the caller has returned to the loop. Needs the
/// application object; work posted after it is gone is dropped.
void post(std::function<void()> work);

/// True on the thread that runs the application object's event loop.
bool isMainThread();

/// Stops a debug build when called off the main thread while an application object exists; for
/// code that must run there only. Does nothing in a release build.
void assertOnMainThread();

} // namespace platform::mainThread
