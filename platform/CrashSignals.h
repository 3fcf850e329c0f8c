#pragma once

namespace platform::crashSignals {

/// Makes writes to a closed pipe harmless (SIGPIPE ignored) and, for the signals that end the
/// process abnormally (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), writes one line naming the
/// signal and a backtrace to standard error (the log) before the process ends as it would have.
void install();

} // namespace platform::crashSignals
