#include "engine/KVBatch.h"

#include "support/FakeBatchOperation.h"
#include "support/MessageCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

/// A batch whose operations are fakes sharing one world, writing into a temporary output folder.
class KVBatchRun : public testing::Test
{
protected:
    void SetUp() override
    {
        batch.setOperationFactory([world = world](const KVBatchJob &job) {
            {
                std::lock_guard lock(world->mutex);
                world->jobs << job;
            }
            return std::make_shared<FakeOperation>(job, world);
        });
        QDir().mkpath(output());
    }

    void TearDown() override
    {
        world->setGateOpen(true);
        batch.queue().cancelAllOperations();
        batch.queue().waitUntilAllOperationsAreFinished();
    }

    QString output() const { return dir.file(QStringLiteral("out")); }

    QStringList photos(const QStringList &names) const
    {
        QStringList paths;
        for (const QString &name : names)
            paths << dir.file(QStringLiteral("photos/") + name);
        return paths;
    }

    bool start(const QStringList &paths, qint64 firstSerialNumber = 1)
    {
        return batch.start(paths, nullptr, output(), reservations, firstSerialNumber);
    }

    QStringList itemsInOutput() const
    {
        QStringList items;
        QDirIterator it(output(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            items << QDir(output()).relativeFilePath(it.next());
        items.sort();
        return items;
    }

    testsupport::TempDir dir;
    std::shared_ptr<FakeBatchWorld> world = std::make_shared<FakeBatchWorld>();
    std::shared_ptr<KVOutputReservations> reservations = std::make_shared<KVOutputReservations>();
    KVBatch batch {2};
};

} // namespace

// An empty list would never report its end, and a second batch may not mix into a running one.
TEST_F(KVBatchRun, StartRefusesAnEmptyListOrASecondBatch)
{
    EXPECT_FALSE(start({}));
    EXPECT_FALSE(batch.isProcessing());
    EXPECT_EQ(batch.batchNumber(), 0);

    world->setGateOpen(false);
    ASSERT_TRUE(start(photos({"a.jpg"})));
    const qint64 running = batch.batchNumber();
    EXPECT_FALSE(start(photos({"b.jpg", "c.jpg"})));
    EXPECT_EQ(batch.batchNumber(), running);
    EXPECT_EQ(batch.totalCount(), 1);
    EXPECT_EQ(world->jobs.size(), 1);
}

// Each photo gets its serial number and the shared folder; every report is counted and signalled
// with the photo's outcome, each failure is logged with its reason, and the end comes once, with
// the failed photos kept.
TEST_F(KVBatchRun, CountsEveryReportAndSignalsTheEndOnce)
{
    QSignalSpy progressed(&batch, &KVBatch::progressed);
    QSignalSpy finished(&batch, &KVBatch::finished);
    world->failingNames = {QStringLiteral("b.jpg")};
    const QStringList paths = photos({"a.jpg", "b.jpg", "c.jpg"});
    testsupport::MessageCapture log;
    ASSERT_TRUE(start(paths, 7));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !batch.isProcessing(); }));

    ASSERT_EQ(world->jobs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world->jobs[i].path, paths[i]);
        EXPECT_EQ(world->jobs[i].serialNumber, 7 + i);
        EXPECT_EQ(world->jobs[i].outputDirectoryPath, output());
        EXPECT_EQ(world->jobs[i].reservations, reservations);
    }
    ASSERT_EQ(progressed.size(), 3);
    QList<KVPhotoOutcome> outcomes;
    for (int i = 0; i < 3; ++i) {
        outcomes << progressed[i][0].value<KVPhotoOutcome>();
        EXPECT_EQ(progressed[i][1].toLongLong(), i + 1);
        EXPECT_EQ(progressed[i][2].toLongLong(), 3);
    }
    std::sort(outcomes.begin(), outcomes.end(),
        [](const KVPhotoOutcome &a, const KVPhotoOutcome &b) { return a.sourcePath < b.sourcePath; });
    EXPECT_EQ(outcomes,
        (QList<KVPhotoOutcome> {KVPhotoOutcome::success(paths[0], output() + QStringLiteral("/a.jpg")),
            KVPhotoOutcome::failure(paths[1], QStringLiteral("the test fails b.jpg")),
            KVPhotoOutcome::success(paths[2], output() + QStringLiteral("/c.jpg"))}));
    EXPECT_EQ(log.messages().filter(QStringLiteral("failed")),
        QStringList {QStringLiteral("Processing %1 failed: the test fails b.jpg").arg(paths[1])});
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toLongLong(), 3);
    EXPECT_EQ(finished[0][1].toLongLong(), 1);
    EXPECT_EQ(finished[0][2].toString(), output());
    EXPECT_EQ(batch.failedToProcessPaths(), QStringList {paths[1]});
    EXPECT_EQ(batch.numberOfFilesProcessed(), 3);
    EXPECT_EQ(batch.numberOfFilesFailed(), 1);
    EXPECT_FALSE(batch.outputDirectoryPath());

    // A late or repeated report changes nothing once the batch has ended.
    batch.reportResult(batch.batchNumber(), KVPhotoOutcome::failure(paths[0], QStringLiteral("late")));
    EXPECT_EQ(progressed.size(), 3);
    EXPECT_EQ(batch.numberOfFilesFailed(), 1);
}

// A stop removes the photos the batch wrote, also in a folder that was there before, and nothing
// else; reports
// of the stopped batch, even ones already on their way, are not counted.
TEST_F(KVBatchRun, CancelRemovesExactlyWhatTheBatchCreated)
{
    dir.write(QStringLiteral("out/keep.jpg"), "mine");
    dir.write(QStringLiteral("out/sub/keep too.jpg"), "mine");
    QSignalSpy progressed(&batch, &KVBatch::progressed);
    world->setGateOpen(false);
    ASSERT_TRUE(start(photos({"a.jpg", "sub/b.jpg", "c.jpg", "sub/d.jpg", "e.jpg"})));
    world->allow(4);
    ASSERT_TRUE(testsupport::waitUntil([&] { return progressed.size() >= 1; }));
    const qint64 stopped = batch.batchNumber();

    batch.cancel();
    EXPECT_EQ(itemsInOutput(), (QStringList {"keep.jpg", "sub", "sub/keep too.jpg"}));
    // Reports posted before the stop arrive now.
    testsupport::waitUntil([] { return false; }, 50);
    const qint64 counted = progressed.size();
    EXPECT_LT(counted, 5);
    batch.reportResult(stopped,
        KVPhotoOutcome::success(QStringLiteral("/late.jpg"), output() + QStringLiteral("/late.jpg")));
    EXPECT_EQ(progressed.size(), counted);
    EXPECT_NE(batch.batchNumber(), stopped);

    batch.reset();
    EXPECT_FALSE(batch.isProcessing());
    EXPECT_EQ(batch.numberOfFilesProcessed(), 0);
    world->setGateOpen(true);
    EXPECT_TRUE(start(photos({"f.jpg"})));
}
