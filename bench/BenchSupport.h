#pragma once

// Small helpers shared by the batch benchmark's programs.

#include <QStringList>

namespace bench {

/// The peak resident memory of this process so far, in MB (10^6 bytes).
double peakResidentMegabytes();

/// The closing line of a run: "N files, F failed, wall S s, P photos/s, peak RSS M MB".
void printSummary(int files, int failed, double wallSeconds);

} // namespace bench
