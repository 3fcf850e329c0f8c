#pragma once

#include <functional>

class QObject;

namespace platform::terminationSignals {

/// Turns the polite requests to end (SIGTERM, SIGINT, SIGHUP: a logout, a kill, Ctrl+C in a
/// terminal) into a call of `handler` on the main thread, so that the application can end the way
/// it does on Quit. The watch lives as long as `context`. Call once.
bool watch(QObject *context, std::function<void()> handler);

} // namespace platform::terminationSignals
