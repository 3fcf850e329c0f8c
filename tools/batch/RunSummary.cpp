#include "RunSummary.h"

#include <cstdio>
#include <sys/resource.h>

namespace runsummary {

namespace {

// "N files, F failed, " then `middle`, then the time, the rate over the N photos and the memory.
void printLine(int files, int failed, const char *middle, double wallSeconds)
{
    std::printf("%d files, %d failed, %swall %.2f s, %.2f photos/s, peak RSS %.0f MB\n", files, failed,
        middle, wallSeconds, wallSeconds > 0 ? files / wallSeconds : 0.0, peakResidentMegabytes());
    std::fflush(stdout);
}

} // namespace

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024.0 / 1e6; // ru_maxrss counts KiB
}

void printSummary(int files, int failed, double wallSeconds)
{
    printLine(files, failed, "", wallSeconds);
}

void printInterruptedSummary(int ended, int failed, int notProcessed, double wallSeconds)
{
    char middle[64];
    std::snprintf(middle, sizeof middle, "%d not processed, interrupted, ", notProcessed);
    printLine(ended, failed, middle, wallSeconds);
}

} // namespace runsummary
