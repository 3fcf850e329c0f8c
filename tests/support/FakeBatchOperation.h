#pragma once

#include "engine/KVBatchJob.h"
#include "engine/KVOutputReservations.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/OperationQueue.h"

#include <QFile>
#include <QList>
#include <QSet>

#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

/// What the fake operations of one test share: a gate that holds them until the test opens it,
/// the photos that fail, and what they were given.
struct FakeBatchWorld
{
    std::mutex mutex;
    std::condition_variable changed;
    /// How many operations may still pass the gate.
    int passes = std::numeric_limits<int>::max();
    int waiting = 0;
    /// While false, an operation waiting at the gate does not notice that it was cancelled, as a
    /// photo in the middle of a long step would not: a stop then waits until `letStop`.
    bool noticesCancel = true;
    QSet<QString> failingNames;
    QList<KVBatchJob> jobs;

    void setGateOpen(bool open) { allow(open ? std::numeric_limits<int>::max() : 0); }
    /// Lets `count` more operations pass, then closes the gate.
    void allow(int count)
    {
        std::lock_guard lock(mutex);
        passes = count;
        changed.notify_all();
    }
    void setNoticesCancel(bool notices)
    {
        std::lock_guard lock(mutex);
        noticesCancel = notices;
        changed.notify_all();
    }
    /// The operations held mid-photo notice their cancel now.
    void letStop() { setNoticesCancel(true); }
    int waitingCount()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
};

/// Stands in for the processing of one photo: waits at the gate, then (unless cancelled) writes
/// "<name>" into the output folder (or into "<output>/sub" for photos in a folder named "sub")
/// through the batch's reservations and reports, on the main thread; a failing photo's reason is
/// "the test fails <name>". Like any operation that
/// finished just before a stop, its report may arrive after the stop.
class FakeOperation : public platform::Operation
{
public:
    FakeOperation(KVBatchJob job, std::shared_ptr<FakeBatchWorld> world)
        : m_job(std::move(job))
        , m_world(std::move(world))
    { }

    void main() override
    {
        {
            std::unique_lock lock(m_world->mutex);
            ++m_world->waiting;
            m_world->changed.wait(
                lock, [this] { return m_world->passes > 0 || (isCancelled() && m_world->noticesCancel); });
            --m_world->waiting;
            if (isCancelled())
                return;
            --m_world->passes;
        }
        if (isCancelled())
            return;
        const QString name = platform::Files::lastPathComponent(m_job.path);
        if (m_world->failingNames.contains(name)) {
            fail(QStringLiteral("the test fails %1").arg(name));
            return;
        }
        QString folder = m_job.outputDirectoryPath;
        if (platform::Files::lastPathComponent(platform::Files::deletingLastPathComponent(m_job.path))
            == QLatin1String("sub")) {
            folder += QStringLiteral("/sub");
            m_job.reservations->createFolderIfNeeded(folder);
        }
        const QString output =
            m_job.reservations->reserveUniquePath([&](int) { return folder + QLatin1Char('/') + name; });
        QFile file(output);
        if (!file.open(QIODevice::WriteOnly) || file.write("output") != 6) {
            fail(QStringLiteral("cannot write %1").arg(output));
            return;
        }
        file.close();
        platform::mainThread::post(
            [handler = m_job.completionHandler, outcome = KVPhotoOutcome::success(m_job.path, output)] {
                handler(outcome);
            });
    }

    void cancel() override
    {
        platform::Operation::cancel();
        std::lock_guard lock(m_world->mutex);
        m_world->changed.notify_all();
    }

private:
    void fail(const QString &reason)
    {
        platform::mainThread::post(
            [handler = m_job.failureHandler, outcome = KVPhotoOutcome::failure(m_job.path, reason)] {
                handler(outcome);
            });
    }

    KVBatchJob m_job;
    std::shared_ptr<FakeBatchWorld> m_world;
};
