// The command-line batch driver as a user runs it: the program itself, on photos in a folder.

#include "model/KVFormatSettings.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVPresetKeys.h"
#include "platform/PropertyList.h"

#include "support/EncodedFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

using testsupport::TempDir;

namespace {

// Installed beside the optimiser.
QString driverProgram()
{
    return QFileInfo(fixtures::optimizerProgram()).dir().filePath(QStringLiteral("korvane-batch"));
}

// A preset store holding one preset "default" with the given sections.
QString writePreset(const TempDir &dir, const QVariantMap &sections)
{
    QVariantMap preset = sections;
    preset.insert(QStringLiteral("name"), QStringLiteral("default"));
    const QString path = dir.file(QStringLiteral("presets.plist"));
    EXPECT_TRUE(platform::PropertyList::writeFile(QVariantMap {{QStringLiteral("default"), preset}}, path));
    return path;
}

QVariantMap optimizing()
{
    return {{rawValue(KVPresetKeys::optimize),
        QVariantMap {{rawValue(KVOptimizeSettings::KVOptimizeDefaultsKeys::level), qint64(1)}}}};
}

QStringList writePhotos(const TempDir &dir, int count)
{
    QStringList paths;
    const QByteArray jpeg = fixtures::makeJpeg({.width = 64, .height = 48});
    for (int i = 0; i < count; ++i)
        paths << dir.write(QStringLiteral("photos/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')), jpeg);
    return paths;
}

// The hidden temporary files below a folder, at any depth.
QStringList temporaryFilesIn(const QString &folder)
{
    QStringList found;
    QDirIterator entries(
        folder, {QStringLiteral("*.kvtmp")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext())
        found << entries.next();
    return found;
}

struct DriverRun
{
    int exitCode = -1;
    QStringList lines;
};

DriverRun runDriver(const QStringList &arguments)
{
    QProcess process;
    process.start(driverProgram(), arguments);
    DriverRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

} // namespace

TEST(KorvaneBatchProgram, FindsTheOptimiserAndSaysWhyAPhotoFailed)
{
    TempDir dir;
    const QStringList photos = writePhotos(dir, 2);
    const QString broken = dir.write(QStringLiteral("photos/broken.jpg"), "not a photo at all");
    const DriverRun run = runDriver({QStringLiteral("--preset"), writePreset(dir, optimizing()),
        QStringLiteral("--output"), dir.file(QStringLiteral("out")), photos[0], photos[1], broken});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 4) << run.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.lines.filter(QStringLiteral("ok ")).size(), 2) << run.lines.join(u'\n').toStdString();
    EXPECT_TRUE(run.lines.contains(
        QStringLiteral("failed %1: not an image Korvane can read, or its header is damaged").arg(broken)))
        << run.lines.join(u'\n').toStdString();
}

TEST(KorvaneBatchProgram, EveryLineReachesAPipeAsSoonAsItIsPrinted)
{
    TempDir dir;
    const QStringList photos = writePhotos(dir, 300);
    QProcess process;
    process.start(driverProgram(),
        QStringList {QStringLiteral("--preset"), writePreset(dir, optimizing()), QStringLiteral("--output"),
            dir.file(QStringLiteral("out")), QStringLiteral("--width"), QStringLiteral("1"),
            dir.file(QStringLiteral("photos"))});
    ASSERT_TRUE(process.waitForStarted());
    // The first result arrives while the batch still runs, not with the summary when it ends.
    QByteArray received;
    while (!received.contains('\n') && process.waitForReadyRead(60000))
        received += process.readAllStandardOutput();
    EXPECT_TRUE(received.startsWith("ok ")) << received.toStdString();
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

TEST(KorvaneBatchProgram, AnInterruptedBatchLeavesNoTemporaryFiles)
{
    TempDir dir;
    const QByteArray large = fixtures::makeJpeg({.width = 3000, .height = 2000});
    for (int i = 0; i < 16; ++i)
        dir.write(QStringLiteral("photos/photo%1.jpg").arg(i), large);
    // PNG output of large photos: several temporary files are being written at any moment.
    const QVariantMap toPng {{rawValue(KVPresetKeys::format),
        QVariantMap {{rawValue(KVFormatSettings::KVFormatDefaultsKeys::outputType), qint64(2)}}}};
    const QString preset = writePreset(dir, toPng);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const QString output = dir.file(QStringLiteral("out%1").arg(signalNumber));
        QProcess process;
        process.start(driverProgram(),
            {QStringLiteral("--preset"), preset, QStringLiteral("--output"), output,
                dir.file(QStringLiteral("photos"))});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !temporaryFilesIn(output).isEmpty(); }, 60000));
        ::kill(pid_t(process.processId()), signalNumber);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(temporaryFilesIn(output).isEmpty()) << temporaryFilesIn(output).join(u' ').toStdString();
    }
}
