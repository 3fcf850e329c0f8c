#pragma once

#include "engine/KVBatchJob.h"
#include "platform/OperationQueue.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// One batch run at a time: the queue of per-photo operations, the settings snapshot they share,
/// the output reservations, the batch number and the counters.
///
/// `start` queues one operation per photo; each operation reports its photo's outcome exactly once
/// on the main thread, and the batch counts the outcomes, writes each failure with its reason to
/// the log, signals `progressed` with the outcome after each and `finished` after the last.
/// `cancel` stops every operation, waits for them and removes exactly what the batch created in
/// its output folder; reports still on their way then belong to a stopped batch (the batch number
/// moved on) and are ignored. The wait keeps the main thread's events flowing, so windows repaint
/// while the operations come to a stop. Main thread only; the operations run on the queue's
/// workers and share only the snapshot and the reservations (which keep their own lock).
class KVBatch : public QObject
{
    Q_OBJECT

public:
    /// Makes the operation that processes one photo (the real one unless replaced).
    using OperationFactory = std::function<std::shared_ptr<platform::Operation>(const KVBatchJob &job)>;

    explicit KVBatch(int maxConcurrentOperationCount, QObject *parent = nullptr);
    /// Stops and waits for every operation; what they wrote stays.
    ~KVBatch() override;

    /// Starts a batch of `paths` into `outputDirectoryPath` (already made, recorded in
    /// `reservations` when the batch created it). Photo i gets the serial number
    /// `firstSerialNumber + i`. Does nothing and answers false while a batch runs, when `paths`
    /// is empty, and when the numbers would pass the largest one (see `KVBatchStartCheck`).
    bool start(const QStringList &paths, std::shared_ptr<const KVBatchSettings> settings,
        const QString &outputDirectoryPath, std::shared_ptr<KVOutputReservations> reservations,
        qint64 firstSerialNumber);
    /// Counts the outcome of one photo of batch `batchNumber`; outcomes of any other batch, or when
    /// none runs, are ignored.
    void reportResult(qint64 batchNumber, const KVPhotoOutcome &outcome);
    /// Stops every operation, waits for them and removes what the batch created; the counters stay
    /// until `reset`. While the running operations come to their next cancellation point, the
    /// main thread's event loop goes on in a nested loop (`isStopping` holds meanwhile): events
    /// are delivered, so a caller that must not act on user input meanwhile blocks it. Does
    /// nothing when called again while it stops. When the application's loop is ended meanwhile,
    /// it waits without the loop.
    void cancel();
    /// Leaves the running state and clears the counters and the output folder.
    void reset();

    bool isProcessing() const { return m_isProcessing; }
    /// `cancel` is waiting for the operations to stop.
    bool isStopping() const { return m_isStopping; }
    /// The number of the batch started last; it moves on when a batch is cancelled too.
    qint64 batchNumber() const { return m_batchNumber; }
    qint64 numberOfFilesProcessed() const { return m_numberOfFilesProcessed; }
    qint64 numberOfFilesFailed() const { return m_numberOfFilesFailed; }
    qint64 totalCount() const { return m_totalCount; }
    /// The photos that failed, in the order they were reported.
    QStringList failedToProcessPaths() const;
    /// Their outcomes, each with the reason the photo failed.
    const QList<KVPhotoOutcome> &failures() const { return m_failures; }
    /// The output folder of the running batch; none when none runs.
    std::optional<QString> outputDirectoryPath() const { return m_outputDirectoryPath; }
    /// The reservations of the batch started last; none before the first start.
    std::shared_ptr<KVOutputReservations> outputReservations() const { return m_outputReservations; }

    platform::OperationQueue &queue() { return m_queue; }
    void setMaxConcurrentOperationCount(int count) { m_queue.setMaxConcurrentOperationCount(count); }

    /// The real operation for one photo.
    static std::shared_ptr<platform::Operation> makeOperation(const KVBatchJob &job);
    /// Replaces the operations (tests; an empty function restores `makeOperation`).
    void setOperationFactory(OperationFactory factory) { m_operationFactory = std::move(factory); }

    /// For tests of screens: the running state and the failed photos as a batch would leave them.
    void setProcessingForTesting(bool processing) { m_isProcessing = processing; }
    void setFailuresForTesting(const QList<KVPhotoOutcome> &failures) { m_failures = failures; }

Q_SIGNALS:
    /// One more photo of the running batch was reported.
    void progressed(const KVPhotoOutcome &outcome, qint64 processed, qint64 total);
    /// The last photo was reported; the batch no longer runs.
    void finished(qint64 total, qint64 failed, const QString &outputDirectoryPath);

private:
    /// Waits until no operation runs, serving the main thread's events meanwhile.
    void waitForOperationsToEnd();

    platform::OperationQueue m_queue;
    OperationFactory m_operationFactory;
    bool m_isProcessing = false;
    bool m_isStopping = false;
    qint64 m_batchNumber = 0;
    qint64 m_numberOfFilesProcessed = 0;
    qint64 m_numberOfFilesFailed = 0;
    qint64 m_totalCount = 0;
    QList<KVPhotoOutcome> m_failures;
    std::optional<QString> m_outputDirectoryPath;
    std::shared_ptr<KVOutputReservations> m_outputReservations;
};
