/*
 * Runs one batch of photos on an operation queue and counts their outcomes on the main thread.
 * `start` queues one operation per photo. Each operation's handler carries the batch number, so
 * `reportResult` drops reports from stopped or earlier batches. `cancel` moves the number on,
 * cancels the queue and waits in a nested event loop before removing what the batch created.
 */
#include "engine/KVBatch.h"

#include "engine/EngineLog.h"
#include "engine/KVBatchStartCheck.h"
#include "engine/KVImageProcessingOperation.h"
#include "engine/KVOutputReservations.h"
#include "platform/MainThread.h"

#include <QEventLoop>
#include <QPointer>
#include <QtDebug>

KVBatch::KVBatch(int maxConcurrentOperationCount, QObject *parent)
    : QObject(parent)
    , m_queue(maxConcurrentOperationCount)
{ }

KVBatch::~KVBatch()
{
    // Cancelling first keeps queued operations from starting, so the wait covers only the ones
    // already running.
    m_queue.cancelAllOperations();
    m_queue.waitUntilAllOperationsAreFinished();
}

bool KVBatch::start(const QStringList &paths, std::shared_ptr<const KVBatchSettings> settings,
    const QString &outputDirectoryPath, std::shared_ptr<KVOutputReservations> reservations,
    qint64 firstSerialNumber)
{
    platform::mainThread::assertOnMainThread();
    // A batch of no photos would never report its end.
    if (m_isProcessing || paths.isEmpty()
        || !KVBatchStartCheck::serialNumbersFit(firstSerialNumber, paths.size()))
        return false;
    // The number every handler of this batch carries. A later `start` or `cancel` moves it on.
    const qint64 batch = ++m_batchNumber;
    m_isProcessing = true;
    m_numberOfFilesProcessed = 0;
    m_numberOfFilesFailed = 0;
    m_failures.clear();
    m_totalCount = paths.size();
    m_outputDirectoryPath = outputDirectoryPath;
    m_outputReservations = reservations;
    // The turns are set up for exactly this batch's serial numbers before any operation is queued.
    if (reservations)
        reservations->turns().start(firstSerialNumber, paths.size());

    // A report that arrives after the batch object is gone is dropped.
    const QPointer<KVBatch> self(this);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        KVBatchJob job;
        job.path = paths.at(i);
        job.serialNumber = firstSerialNumber + i;
        job.outputDirectoryPath = outputDirectoryPath;
        job.settings = settings;
        job.reservations = reservations;
        job.completionHandler = [self, batch](const KVPhotoOutcome &outcome) {
            if (self)
                self->reportResult(batch, outcome);
        };
        // Success and failure take the same route, so each outcome is counted once in
        // `reportResult`.
        job.failureHandler = job.completionHandler;
        // An empty factory falls back to the real operation.
        m_queue.addOperation(m_operationFactory ? m_operationFactory(job) : makeOperation(job));
    }
    return true;
}

void KVBatch::reportResult(qint64 batchNumber, const KVPhotoOutcome &outcome)
{
    platform::mainThread::assertOnMainThread();
    // A result of a batch that was stopped, or of one before it, belongs to no running batch.
    if (batchNumber != m_batchNumber || !m_isProcessing)
        return;
    const qint64 processed = ++m_numberOfFilesProcessed;
    if (!outcome.succeeded) {
        qCWarning(lcEngine).noquote() << outcome.failureLogLine();
        m_failures.append(outcome);
        ++m_numberOfFilesFailed;
    }
    Q_EMIT progressed(outcome, processed, m_totalCount);
    // The batch ends when the count reaches the total. With 3 photos, the third report, success or
    // failure, emits `finished`.
    if (processed < m_totalCount)
        return;
    m_isProcessing = false;
    // Read before the reset, so `finished` still names the folder.
    const QString folder = m_outputDirectoryPath.value_or(QString());
    m_outputDirectoryPath.reset();
    Q_EMIT finished(m_totalCount, m_numberOfFilesFailed, folder);
}

void KVBatch::cancel()
{
    platform::mainThread::assertOnMainThread();
    // The nested loop can deliver a second `cancel` while the first one waits.
    if (m_isStopping)
        return;
    // Results still on their way to the main thread belong to a stopped batch from now on.
    ++m_batchNumber;
    m_isStopping = true;
    m_queue.cancelAllOperations();
    waitForOperationsToEnd();
    // The output folder is cleared when a batch finishes, so a cancel after the end removes
    // nothing.
    if (m_outputDirectoryPath && m_outputReservations)
        m_outputReservations->removeCreatedItems();
    m_isStopping = false;
}

void KVBatch::waitForOperationsToEnd()
{
    // The loop is told from the main thread, where it lives; a call that arrives after the loop
    // has ended finds it gone.
    struct Waiter
    {
        QEventLoop *loop = nullptr;
    };
    // Shared so that a post arriving after this function returns finds a null loop instead of a
    // dead one.
    const auto waiter = std::make_shared<Waiter>();
    QEventLoop loop;
    waiter->loop = &loop;
    m_queue.notifyWhenIdle([waiter] {
        platform::mainThread::post([waiter] {
            if (waiter->loop)
                waiter->loop->quit();
        });
    });
    // With no operations left there is nothing to wait for. A post from the idle callback then
    // finds the loop pointer already null.
    if (m_queue.operationCount() > 0)
        loop.exec();
    waiter->loop = nullptr;
    // The loop also ends when the application's loop is ended from outside.
    m_queue.waitUntilAllOperationsAreFinished();
}

void KVBatch::reset()
{
    // The batch number, total count and reservations stay.
    m_isProcessing = false;
    m_numberOfFilesProcessed = 0;
    m_numberOfFilesFailed = 0;
    m_failures.clear();
    m_outputDirectoryPath.reset();
}

QStringList KVBatch::failedToProcessPaths() const
{
    QStringList paths;
    for (const KVPhotoOutcome &failure : m_failures)
        paths.append(failure.sourcePath);
    return paths;
}

std::shared_ptr<platform::Operation> KVBatch::makeOperation(const KVBatchJob &job)
{
    return std::make_shared<KVImageProcessingOperation>(job.path, job.serialNumber, job.outputDirectoryPath,
        job.settings, job.reservations, job.completionHandler, job.failureHandler);
}
