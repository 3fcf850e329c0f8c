#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

/// How a run of the application's event loop ended.
enum class LoopEnd {
    quit = 0, ///< the application quit (its own exit code)
    stillRunning = 70, ///< the loop went on after the action
    deadlinePassed = 71, ///< the action never returned to the loop
};

/// Runs `action` from QApplication::exec(), as a user's command runs, and tells how the loop ended.
inline LoopEnd runInApplicationLoop(const std::function<void()> &action)
{
    QTimer start;
    start.setSingleShot(true);
    QTimer after;
    after.setSingleShot(true);
    QObject::connect(&after, &QTimer::timeout, [] { QCoreApplication::exit(int(LoopEnd::stillRunning)); });
    QObject::connect(&start, &QTimer::timeout, [&] {
        action();
        after.start(0);
    });
    // Only a loop that is stuck in the action ever sees this.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(
        &deadline, &QTimer::timeout, [] { QCoreApplication::exit(int(LoopEnd::deadlinePassed)); });
    deadline.start(20000);
    start.start(0);
    return LoopEnd(QApplication::exec());
}
