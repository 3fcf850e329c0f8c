#pragma once

/// The closing line of a batch run, shared by the command-line driver and the benchmark's
/// reference programs so that their figures read alike.
namespace runsummary {

/// The peak resident memory of this process so far, in MB (10^6 bytes).
double peakResidentMegabytes();

/// Prints "N files, F failed, wall S s, P photos/s, peak RSS M MB" on standard output.
void printSummary(int files, int failed, double wallSeconds);

/// The line of a run interrupted before every photo ended: N counts the photos that ended (F of
/// them failed), U those never processed, and the rate is over the N photos:
/// "N files, F failed, U not processed, interrupted, wall S s, P photos/s, peak RSS M MB".
void printInterruptedSummary(int ended, int failed, int notProcessed, double wallSeconds);

} // namespace runsummary
