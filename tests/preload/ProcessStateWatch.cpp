// Preloaded into a program under test (LD_PRELOAD), this library notes every call that writes
// process-wide state the C library does not guard against other threads: the environment
// (setenv, unsetenv, putenv, clearenv) and the allocator's settings (mallopt). Each call is written
// as one line to the file named by KORVANE_STATE_WATCH_LOG, with the number of threads the process
// had at that moment, and is then passed on:
//
//   setenv VIPSHOME threads=1
//
// glibc's setenv may move the environment while another thread reads it with getenv, which then
// reads freed memory; a program is sound when every such line says threads=1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

int threadCount()
{
    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    while (const dirent *entry = ::readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(tasks);
    return count;
}

// Appends "CALL NAME threads=N" to the log. Reads the log's name before the call it notes, so
// that a call that changes the environment cannot move it away underneath.
void note(const char *call, const char *name)
{
    const char *log = std::getenv("KORVANE_STATE_WATCH_LOG");
    if (!log || !*log)
        return;
    char line[512];
    const int length =
        std::snprintf(line, sizeof line, "%s %.*s threads=%d\n", call, 300, name ? name : "-", threadCount());
    const int file = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    if (length > 0) [[maybe_unused]]
        const ssize_t written = ::write(file, line, std::strlen(line));
    ::close(file);
}

template<typename Function>
Function next(const char *symbol)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, symbol));
}

// The name part of a "NAME=value" entry.
void noteEntry(const char *call, const char *entry)
{
    char name[300] = "-";
    if (entry) {
        const char *equals = std::strchr(entry, '=');
        const size_t length = equals ? size_t(equals - entry) : std::strlen(entry);
        std::snprintf(name, sizeof name, "%.*s", int(length < 299 ? length : 299), entry);
    }
    note(call, name);
}

} // namespace

extern "C" {

int setenv(const char *name, const char *value, int overwrite)
{
    note("setenv", name);
    static const auto real = next<int (*)(const char *, const char *, int)>("setenv");
    return real(name, value, overwrite);
}

int unsetenv(const char *name)
{
    note("unsetenv", name);
    static const auto real = next<int (*)(const char *)>("unsetenv");
    return real(name);
}

int putenv(char *entry)
{
    noteEntry("putenv", entry);
    static const auto real = next<int (*)(char *)>("putenv");
    return real(entry);
}

int clearenv()
{
    note("clearenv", nullptr);
    static const auto real = next<int (*)()>("clearenv");
    return real();
}

int mallopt(int parameter, int value)
{
    char name[32];
    std::snprintf(name, sizeof name, "%d", parameter);
    note("mallopt", name);
    static const auto real = next<int (*)(int, int)>("mallopt");
    return real(parameter, value);
}

} // extern "C"
