/*
 * Runs a program as a child through posix_spawn, with its standard streams on /dev/null and its
 * signal state reset, and lets another thread ask it to end. One mutex guards the id, state,
 * termination flag, exit code and error. start holds it only around the spawn, so terminate either
 * runs first and blocks the start or finds the id. waitUntilExit waits for the exit without
 * reaping and outside the lock, then reaps under the lock. This keeps terminate from signalling an
 * id already freed. The state moves notStarted, running, exited and never back.
 */
#include "platform/ChildProcess.h"

#include "platform/NativePaths.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawn so the child inherits this process's environment.
extern char **environ;

namespace platform {

namespace {

// Owns the spawn attributes and file actions for one start.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // Standard streams on /dev/null; default dispositions for the signals the application
    // handles or ignores (an ignored signal would stay ignored across exec); nothing blocked.
    int configure()
    {
        // These opens run in the child before exec; the first failing step's error number is
        // returned and the later steps are skipped.
        int result = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (result == 0)
            result = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (result == 0)
            result = posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (result != 0)
            return result;
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signalNumber :
            {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
            sigaddset(&defaults, signalNumber);
        sigset_t noneBlocked;
        sigemptyset(&noneBlocked);
        result = posix_spawnattr_setsigdefault(&attributes, &defaults);
        if (result == 0)
            result = posix_spawnattr_setsigmask(&attributes, &noneBlocked);
        // Without these flags posix_spawn ignores the default set and the mask stored above.
        if (result == 0)
            result = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// A child ended by SIGTERM (15) gives 143; any status that is neither an exit nor a signal gives
// -1.
int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

ChildProcess::ChildProcess(QString program, QStringList arguments)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
{ }

// A running child is waited for, not killed, so destruction can block until it ends.
ChildProcess::~ChildProcess()
{
    if (state() == State::running)
        waitUntilExit();
}

bool ChildProcess::start()
{
    // Everything the child needs is prepared before the lock: the lock is held only across the
    // spawn itself, so that a termination request either prevents the start or finds the id.
    const QByteArray program = NativePaths::toNative(m_program);
    // argv[0] is the program path itself. argv points into argumentBytes, which must outlive the
    // spawn, and ends with a null pointer.
    std::vector<QByteArray> argumentBytes;
    argumentBytes.push_back(program);
    for (const QString &argument : m_arguments)
        argumentBytes.push_back(NativePaths::toNative(argument));
    std::vector<char *> argv;
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    std::lock_guard lock(m_mutex);
    if (m_state != State::notStarted) {
        m_error = QStringLiteral("already started");
        return false;
    }
    if (m_terminationRequested) {
        m_error = QStringLiteral("termination was requested before the start");
        return false;
    }
    int result = setup.configure();
    pid_t pid = 0;
    if (result == 0)
        result =
            posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, argv.data(), environ);
    // posix_spawn returns its error number rather than setting errno, so that number is what
    // strerror describes.
    if (result != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(result));
        return false;
    }
    m_pid = pid;
    m_state = State::running;
    return true;
}

std::optional<int> ChildProcess::waitUntilExit()
{
    pid_t pid = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_state == State::exited)
            return m_exitCode;
        if (m_state == State::notStarted)
            return std::nullopt;
        pid = m_pid;
    }
    // Wait without reaping: the id stays the child's until it is reaped under the lock below.
    siginfo_t info {};
    // WNOWAIT leaves the child unreaped, so its id cannot be reused while terminate may still
    // signal it; an interrupted wait is retried.
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }

    std::lock_guard lock(m_mutex);
    int status = 0;
    pid_t reaped = 0;
    // Reaping and clearing m_pid happen under one lock, so terminate sees either the live id or
    // none.
    do
        reaped = waitpid(pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    // When waitpid reaps nothing (for instance it fails), the exit code is -1.
    m_exitCode = reaped == pid ? exitCodeOf(status) : -1;
    m_state = State::exited;
    m_pid = 0;
    return m_exitCode;
}

void ChildProcess::terminate()
{
    std::lock_guard lock(m_mutex);
    m_terminationRequested = true;
    // m_pid > 0 keeps kill away from 0, which would signal the whole process group.
    if (m_state == State::running && m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

ChildProcess::State ChildProcess::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool ChildProcess::terminationRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_terminationRequested;
}

std::optional<int> ChildProcess::exitCode() const
{
    std::lock_guard lock(m_mutex);
    return m_exitCode;
}

QString ChildProcess::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace platform
