#include "platform/TerminationSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::terminationSignals {

namespace {

// The main thread has this long to take up a request to end before the process ends without it.
constexpr unsigned int answerSeconds = 1;

int signalSockets[2] = {-1, -1};
volatile std::sig_atomic_t requestedSignal = 0;

// Only async-signal-safe calls: write, alarm.
void onSignal(int signalNumber)
{
    if (requestedSignal == 0) {
        requestedSignal = signalNumber;
        ::alarm(answerSeconds);
    }
    const char byte = char(signalNumber);
    const ssize_t ignored = ::write(signalSockets[0], &byte, 1);
    (void)ignored;
}

// The main thread did not answer in time (it is busy): end as the request itself would have ended
// the process without a handler. Only async-signal-safe calls: signal, raise, _exit.
void onUnanswered(int)
{
    const int signalNumber = requestedSignal;
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

} // namespace

bool watch(QObject *context, std::function<void()> handler)
{
    if (signalSockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char byte = 0;
        if (::read(signalSockets[1], &byte, 1) != 1)
            return;
        ::alarm(0); // answered
        handler();
    });
    struct sigaction unanswered = {};
    unanswered.sa_handler = onUnanswered;
    sigemptyset(&unanswered.sa_mask);
    ::sigaction(SIGALRM, &unanswered, nullptr);
    // A second request of the same kind ends the process at once, whatever it is doing.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
    return true;
}

} // namespace platform::terminationSignals
