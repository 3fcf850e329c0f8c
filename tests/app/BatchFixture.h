#pragma once

#include "AppDelegateFixture.h"
#include "ScriptedAlertRunner.h"
#include "support/FakeBatchOperation.h"

#include "platform/FileSystemProbe.h"
#include "platform/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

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

    void TearDown() override
    {
        world->setGateOpen(true);
        delegate->batch().queue().cancelAllOperations();
        delegate->batch().queue().waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<FakeBatchWorld> world = std::make_shared<FakeBatchWorld>();
    FakeFileSystemProbe probe;
    ScriptedAlertRunner alerts;
    std::optional<QString> chosenFolder;
    QStringList chooserStarts;
};
