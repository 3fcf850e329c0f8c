#pragma once

/// The closing line of a batch run, shared by the command-line driver and the benchmark's
/// reference programs so that their figures read alike.
namespace runsummary {

/// The peak resident memory of this process so far, in MB (10^6 bytes).
double peakResidentMegabytes();

/// Prints "N files, F failed, wall S s, P photos/s, peak RSS M MB" on standard output.
void printSummary(int files, int failed, double wallSeconds);

} // namespace runsummary
