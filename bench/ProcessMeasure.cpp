// Runs one command and measures it as a whole: wall time from start to exit, and the peak of the
// resident memory summed over every process of its process group (a tool that runs several
// processes at once is charged for all of them together). The command's own output passes through.
// The processor time of the command and every process it waited for (user and system) tells what
// the work cost on a machine busy with other work, where the wall time alone is noisy.
// The figures go to standard error as one line:
// "measure: wall S s, cpu C s, peak RSS M MB, status X".
//
// Usage: bench_measure COMMAND [ARGUMENTS...]

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The resident memory of every process in group `group`, in bytes.
long long groupResidentBytes(pid_t group)
{
    static const long pageSize = sysconf(_SC_PAGESIZE);
    long long total = 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent *entry = readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        // Field 5 of stat is the process group; the command name (field 2) may hold spaces, so
        // the fields are counted from its closing parenthesis.
        std::FILE *stat = std::fopen((base + "/stat").c_str(), "r");
        if (!stat)
            continue;
        char line[1024] = {};
        const size_t length = std::fread(line, 1, sizeof line - 1, stat);
        std::fclose(stat);
        line[length] = '\0';
        const char *afterName = std::strrchr(line, ')');
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        if (!afterName || std::sscanf(afterName + 1, " %c %ld %ld", &state, &parent, &processGroup) != 3
            || processGroup != group)
            continue;
        std::FILE *statm = std::fopen((base + "/statm").c_str(), "r");
        if (!statm)
            continue;
        long size = 0;
        long resident = 0;
        if (std::fscanf(statm, "%ld %ld", &size, &resident) == 2)
            total += static_cast<long long>(resident) * pageSize;
        std::fclose(statm);
    }
    closedir(proc);
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_measure COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "bench_measure: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    setpgid(child, child); // also here, so the group exists before the first sample

    long long peak = 0;
    int status = 0;
    rusage usage {};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return 1;
        peak = std::max(peak, groupResidentBytes(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The command's own process may have peaked between two samples.
    peak = std::max(peak, static_cast<long long>(usage.ru_maxrss) * 1024);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    const double cpu = seconds(children.ru_utime) + seconds(children.ru_stime);
    std::fprintf(stderr, "measure: wall %.3f s, cpu %.3f s, peak RSS %.0f MB, status %d\n", wall, cpu,
        peak / 1e6, exitStatus);
    return exitStatus;
}
