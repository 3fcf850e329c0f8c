#pragma once

#include <functional>

class QObject;

namespace platform::terminationSignals {

/// Turns the polite requests to end (SIGTERM, SIGINT, SIGHUP: a logout, a kill, Ctrl+C in a
/// terminal) into a call of `handler` on the main thread, so that the application can end the way
/// it does on Quit. The watch lives as long as `context`. Call once.
///
/// A request is a promise to end soon, kept even when the main thread is busy: when it has not
/// taken the request up within a second, the process ends as the signal ends a process that does
/// not handle it. A second request of the same kind ends the process at once. Uses SIGALRM.
bool watch(QObject *context, std::function<void()> handler);

} // namespace platform::terminationSignals
