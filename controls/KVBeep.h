#pragma once

#include <functional>

/// The system beep with which a field refuses a keystroke. Main thread.
namespace KVBeep {

void beep();
/// Tests: `handler` runs in place of the beep until reset with an empty function.
void setHandlerForTesting(std::function<void()> handler);

} // namespace KVBeep
