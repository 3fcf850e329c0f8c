#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <unistd.h>

// Each case runs in a child process of its own: the watch changes how the whole process takes signals.
TEST(TerminationSignalsDeathTest, ARequestToEndIsKeptWhenTheMainThreadIsBusyAndAnsweredWhenItIsNot)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    // The main thread does not come back to its event loop (for longer than the test waits): the
    // process still ends, as by the signal.
    EXPECT_EXIT(
        {
            QObject context;
            platform::terminationSignals::watch(&context, [] { std::_Exit(1); });
            std::raise(SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < deadline)
                ::usleep(10000);
            std::_Exit(2);
        },
        ::testing::KilledBySignal(SIGTERM), "");

    // The main thread takes the request up: the application ends its own way, and nothing is left
    // to end it later.
    EXPECT_EXIT(
        {
            QObject context;
            bool answered = false;
            platform::terminationSignals::watch(&context, [&answered] { answered = true; });
            std::raise(SIGINT);
            while (!answered)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            std::_Exit(::alarm(0) == 0 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");

    // A second request while the first is under way ends the process at once.
    EXPECT_EXIT(
        {
            QObject context;
            platform::terminationSignals::watch(&context, [] { std::raise(SIGTERM); });
            std::raise(SIGTERM);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            std::_Exit(1);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}
