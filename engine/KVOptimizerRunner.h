#pragma once

#include "model/KVOptimizeSettings.h"
#include "platform/ChildProcess.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

/// Who runs the optimiser: it keeps the child so that cancelling can terminate it, and says
/// whether it has been cancelled. The processing operation is one.
class KVOptimizerHost
{
public:
    virtual ~KVOptimizerHost() = default;
    /// Stores the child before it starts; a cancel from now on must terminate it.
    virtual void setOptimizationProcess(std::shared_ptr<platform::ChildProcess> process) = 0;
    virtual bool isCancelled() const = 0;
};

/// Shrinks a finished JPEG or PNG output in place with the optimiser program installed beside the
/// application's executable, run as a child process whose output is discarded.
namespace KVOptimizerRunner {

/// The optimiser program's file name.
QString executableName();

/// Iterations by level: 1, 5, 10, 15, 20 for the first to the fifth.
int iterations(KVOptimizeSettings::KVOptimizationLevel level);

/// The optimiser's command line for a file.
QStringList arguments(const QString &path, KVOptimizeSettings::KVOptimizationLevel level);

/// The optimiser program, when it is installed and executable.
std::optional<QString> executablePath();

/// Makes `executablePath` answer `path` (none: the installed program again). For tests.
void setExecutablePathForTesting(const std::optional<QString> &path);

/// Runs the optimiser on the file and waits for it to end. True once it has run (whatever its exit
/// status: the optimiser replaces a file only by a complete, smaller version) and also when the
/// host was cancelled before it could start; false when the program is missing or cannot be started.
bool runOptimizer(const QString &path, KVOptimizeSettings::KVOptimizationLevel level, KVOptimizerHost &host);

} // namespace KVOptimizerRunner
