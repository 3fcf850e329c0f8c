#pragma once

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <sys/types.h>

namespace platform {

/// A program run as a child process whose output nobody reads: standard input, output and error
/// are /dev/null, so a talkative child can never block on a full pipe.
///
/// One thread starts the child and waits for it; any other thread may ask it to end with
/// `terminate()`, also before it has started (it then never starts) and after it has ended
/// (nothing happens). The child's process id stays reserved until `waitUntilExit` has seen the
/// exit, so a termination request never reaches an unrelated process that reused the id.
///
/// The child starts with default signal dispositions and an empty signal mask, whatever the
/// calling thread blocks or the application ignores.
class ChildProcess
{
public:
    enum class State {
        notStarted,
        running,
        exited,
    };

    ChildProcess(QString program, QStringList arguments);
    /// Waits for a child that is still running (it is not killed).
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    QString program() const { return m_program; }
    QStringList arguments() const { return m_arguments; }

    /// Starts the child. False when it cannot be started (no such program, not executable, no
    /// resources), when it was started before, or when termination was requested already.
    bool start();

    /// Blocks until the child has ended and returns its exit code, or 128 + the signal number
    /// when a signal ended it. None when it never started.
    std::optional<int> waitUntilExit();

    /// Asks the child to end (SIGTERM). Safe from any thread at any time; before `start` it
    /// keeps the child from starting.
    void terminate();

    State state() const;
    bool terminationRequested() const;
    /// The exit code as `waitUntilExit` gives it, once the child has ended.
    std::optional<int> exitCode() const;
    /// Why `start` failed, for the log.
    QString errorString() const;

private:
    QString m_program;
    QStringList m_arguments;
    mutable std::mutex m_mutex;
    pid_t m_pid = 0;
    State m_state = State::notStarted;
    bool m_terminationRequested = false;
    std::optional<int> m_exitCode;
    QString m_error;
};

} // namespace platform
