#pragma once

#include "support/TestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

/// What the stand-in optimiser does on each call.
struct FakeOptimizerBehaviour
{
    int exitCode = 0;
    /// How long each call waits before it ends (a termination request ends the wait).
    int seconds = 0;
    /// Appended to the file it is given, to show that it ran on that file.
    QByteArray appendToFile {};
};

/// A stand-in for the optimiser program: a shell script that records each call's arguments, can
/// wait before it ends, exits with a chosen status, and records a termination request.
class FakeOptimizer
{
public:
    using Behaviour = FakeOptimizerBehaviour;

    explicit FakeOptimizer(const Behaviour &behaviour = {});

    /// The script's path.
    QString path() const { return m_path; }
    /// The arguments of every call so far (in no particular order for calls that overlapped).
    QList<QStringList> calls() const;
    /// How many calls were ended by a termination request.
    int terminations() const;

private:
    testsupport::TempDir m_dir;
    QString m_path;
};
