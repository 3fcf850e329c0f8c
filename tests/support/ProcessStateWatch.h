#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

class TempDir;

/// Watches a program under test for writes of state the whole process shares and the C library does
/// not guard against other threads: the environment (setenv, unsetenv, putenv, clearenv) and the
/// allocator's settings (mallopt). The program runs with a small library preloaded
/// (tests/preload/ProcessStateWatch.cpp) that notes each such call with the number of threads the
/// process had at that moment, as "setenv VIPSHOME threads=1".
class ProcessStateWatch
{
public:
    /// Notes go to a file in `dir`.
    explicit ProcessStateWatch(const TempDir &dir);

    /// `base` with the watch preloaded into the programs started with it.
    QProcessEnvironment environment(
        QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    /// Every noted call so far, in order.
    QStringList notes() const;
    /// The noted calls made while another thread of the process was running.
    QStringList notesBesideOtherThreads() const;

private:
    QString m_notesPath;
};

} // namespace testsupport
