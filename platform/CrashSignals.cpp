#include "platform/CrashSignals.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace platform::crashSignals {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void writeText(const char *text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Only async-signal-safe calls: write, backtrace (loaded before any crash), signal, raise.
void onFatalSignal(int signalNumber)
{
    char number[12] = {};
    int value = signalNumber;
    int i = sizeof(number) - 2;
    do {
        number[i--] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && i >= 0);
    writeText("Korvane terminated by signal ");
    writeText(&number[i + 1]);
    writeText(". Backtrace:\n");
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

void install()
{
    std::signal(SIGPIPE, SIG_IGN);
    // The first backtrace() loads the unwinder; doing it now keeps it out of the handler.
    void *frame[1];
    ::backtrace(frame, 1);
    for (int signalNumber : fatalSignals)
        std::signal(signalNumber, onFatalSignal);
}

} // namespace platform::crashSignals
