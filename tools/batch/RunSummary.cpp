#include "RunSummary.h"

#include <cstdio>
#include <sys/resource.h>

namespace runsummary {

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024.0 / 1e6; // ru_maxrss counts KiB
}

void printSummary(int files, int failed, double wallSeconds)
{
    std::printf("%d files, %d failed, wall %.2f s, %.2f photos/s, peak RSS %.0f MB\n", files, failed,
        wallSeconds, wallSeconds > 0 ? files / wallSeconds : 0.0, peakResidentMegabytes());
    std::fflush(stdout);
}

} // namespace runsummary
