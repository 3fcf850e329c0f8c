#pragma once

#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"
#include "support/FakeBatchOperation.h"

#include "platform/FileSystemProbe.h"
#include "platform/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

/// Answers the batch start's questions about the output folder as a test wants.
struct FakeFileSystemProbe : platform::FileSystemProbe
{
    bool writable = true;
    std::optional<qint64> freeSpace = qint64(1) << 40;

    FakeFileSystemProbe() { platform::FileSystemProbe::setCurrent(this); }
    ~FakeFileSystemProbe() override { platform::FileSystemProbe::setCurrent(nullptr); }
    bool isWritableFileAtPath(const QString &) const override { return writable; }
    std::optional<qint64> freeSpaceAtPath(const QString &) const override { return freeSpace; }
};

/// Lets a test look at the application while a batch stops. The photos in hand are held mid-photo
/// from the moment they are cancelled until `whileStopping` has run from the event loop during the
/// stop; then they stop. When the loop never runs during the stop (the window froze), a helper lets
/// them stop after a time-out, so that the test fails instead of hanging.
class HeldStop
{
public:
    HeldStop(const KVBatch &batch, std::shared_ptr<FakeBatchWorld> world, std::function<void()> whileStopping)
        : m_world(std::move(world))
    {
        m_world->setNoticesCancel(false);
        QObject::connect(&m_look, &QTimer::timeout, [this, &batch, whileStopping = std::move(whileStopping)] {
            if (!batch.isStopping())
                return;
            m_look.stop();
            whileStopping();
            ranDuringStop = true;
            release();
        });
        m_look.start(1);
        m_rescue = std::thread([this] {
            std::unique_lock lock(m_mutex);
            m_released.wait_for(lock, std::chrono::seconds(10), [this] { return m_isReleased; });
            m_world->letStop();
        });
    }
    ~HeldStop()
    {
        release();
        m_rescue.join();
    }

    /// Whether `whileStopping` ran while the batch was stopping.
    bool ranDuringStop = false;

private:
    void release()
    {
        m_world->letStop();
        std::lock_guard lock(m_mutex);
        m_isReleased = true;
        m_released.notify_all();
    }

    std::shared_ptr<FakeBatchWorld> m_world;
    QTimer m_look;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
    std::thread m_rescue;
};

/// A delegate whose batches run fake operations into folders of a temporary folder, with the
/// folder dialog, the file-system probe and the alerts answered by the test.
class BatchFixture : public AppDelegateFixture
{
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        installFakes();
    }

    void installFakes()
    {
        delegate->batch().setOperationFactory([world = world](const KVBatchJob &job) {
            {
                std::lock_guard lock(world->mutex);
                world->jobs << job;
            }
            return std::make_shared<FakeOperation>(job, world);
        });
        delegate->setFolderChooser([this](const QString &start) -> std::optional<QString> {
            chooserStarts << start;
            return chosenFolder;
        });
    }

    /// Photos at the given names inside the temporary folder "photos" (created), listed in order.
    QStringList listPhotos(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths << dir.write(QStringLiteral("photos/") + name, "photo");
        delegate->setPathsToProcess(paths);
        return paths;
    }

    /// A folder inside the temporary folder, created.
    QString makeFolder(const QString &name)
    {
        QDir().mkpath(dir.file(name));
        return dir.file(name);
    }

    /// Every item below `folder`, as paths relative to it, sorted.
    static QStringList itemsBelow(const QString &folder)
    {
        QStringList items;
        QDir root(folder);
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            items << root.relativeFilePath(it.next());
        items.sort();
        return items;
    }

    /// Lets the event loop deliver the reports until the batch has left the running state.
    bool waitForBatchEnd()
    {
        return testsupport::waitUntil([this] { return !delegate->isProcessing(); });
    }

    /// Shows the window, runs the batch through to its end and gives the success screen; none
    /// (with the failure noted) when the window never showed or the batch ended elsewhere.
    KVSuccessViewController *runBatchToSuccessScreen()
    {
        window().show();
        if (!QTest::qWaitForWindowExposed(&window()))
            return nullptr;
        delegate->startProcessing();
        EXPECT_TRUE(waitForBatchEnd());
        EXPECT_EQ(window().currentViewTag(), KVViewTag::success);
        return window().currentViewTag() == KVViewTag::success ? window().successVC() : nullptr;
    }

    void TearDown() override
    {
        world->setGateOpen(true);
        world->letStop();
        delegate->batch().queue().cancelAllOperations();
        delegate->batch().queue().waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<FakeBatchWorld> world = std::make_shared<FakeBatchWorld>();
    FakeFileSystemProbe probe;
    ScriptedAlertRunner alerts;
    std::optional<QString> chosenFolder;
    QStringList chooserStarts;
};
