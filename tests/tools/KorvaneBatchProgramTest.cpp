// The command-line batch driver as a user runs it: the program itself, on photos in a folder.

#include "model/KVFormatSettings.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVPresetKeys.h"
#include "model/KVResizeSettings.h"
#include "model/KVWatermark.h"
#include "platform/PropertyList.h"
#include "platform/TemporaryOutputFile.h"

#include "support/EncodedFixtures.h"
#include "support/ImageFixtures.h"
#include "support/ProcessStateWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

using platform::TemporaryOutputFile;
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
    /// What it said on its error output.
    QString errors;
};

DriverRun runProgram(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    DriverRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

DriverRun runDriver(const QStringList &arguments)
{
    return runProgram(driverProgram(), arguments);
}

/// Sixteen large photos in "photos/" and a preset that writes them as PNG: a batch long enough to
/// be stopped in the middle, with several temporary files being written at any moment. Returns
/// the preset's path.
QString writeLargePhotosAndPngPreset(const TempDir &dir)
{
    const QByteArray large = fixtures::makeJpeg({.width = 3000, .height = 2000});
    for (int i = 0; i < 16; ++i)
        dir.write(QStringLiteral("photos/photo%1.jpg").arg(i), large);
    const QVariantMap toPng {{rawValue(KVPresetKeys::format),
        QVariantMap {{rawValue(KVFormatSettings::KVFormatDefaultsKeys::outputType), qint64(2)}}}};
    return writePreset(dir, toPng);
}

/// The outputs the driver said it wrote ("ok SOURCE -> OUTPUT").
QStringList writtenPaths(const DriverRun &run)
{
    QStringList paths;
    for (const QString &line : run.lines) {
        const qsizetype arrow = line.indexOf(QStringLiteral(" -> "));
        if (line.startsWith(QStringLiteral("ok ")) && arrow > 0)
            paths << line.mid(arrow + 4);
    }
    return paths;
}

/// `image` carrying libvips' sRGB profile, as a camera's photo carries its own.
vips::VImage withSrgbProfile(const vips::VImage &image)
{
    VipsBlob *profile = vips::VImage::profile_load("srgb");
    size_t length = 0;
    const void *data = vips_blob_get(profile, &length);
    vips::VImage profiled = image.copy();
    vips_image_set_blob_copy(profiled.get_image(), VIPS_META_ICC_NAME, data, length);
    vips_area_unref(VIPS_AREA(profile));
    return profiled;
}

/// A blue text mark in the upper half of the photo.
KVWatermark blueText()
{
    KVWatermark text;
    text.setPostsPropertyChangedNotifications(false);
    text.setText(QStringLiteral("KORVANE"));
    text.setFontSize(60);
    text.setFontColor({0, 0, 1, 1});
    text.setOpacity(1);
    text.setRelativePosition(QPointF(0.5, 0.25));
    return text;
}

/// A red image mark (a picture written into `dir`) in the lower half of the photo.
KVWatermark redPicture(const TempDir &dir)
{
    KVWatermark picture;
    picture.setPostsPropertyChangedNotifications(false);
    picture.setType(KVWatermarkType::image);
    picture.setImagePath(
        fixtures::write(fixtures::uniform(40, 20, {220, 20, 20, 255}), dir.file(QStringLiteral("logo.png"))));
    picture.setImageWidth(80);
    picture.setImageHeight(40);
    picture.setOpacity(1);
    picture.setRelativePosition(QPointF(0.5, 0.75));
    return picture;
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

// A preset whose text mark was dragged wholly off the photo: no photo is reported done without it.
TEST(KorvaneBatchProgram, AMarkWhollyOutsideThePhotosFailsThemWithTheReason)
{
    TempDir dir;
    const QStringList photos = writePhotos(dir, 2);
    KVWatermark watermark;
    watermark.setPostsPropertyChangedNotifications(false);
    watermark.setText(QStringLiteral("© Korvane"));
    watermark.setRelativePosition(QPointF(-1.0, -1.0));
    const QString preset = writePreset(
        dir, {{rawValue(KVPresetKeys::watermarks), QVariantList {watermark.dictionaryRepresentation()}}});
    const QString output = dir.file(QStringLiteral("out"));
    const DriverRun run = runDriver(
        {QStringLiteral("--preset"), preset, QStringLiteral("--output"), output, photos[0], photos[1]});
    EXPECT_EQ(run.exitCode, 0);
    for (const QString &photo : photos) {
        EXPECT_EQ(run.lines.filter(QStringLiteral("failed %1: ").arg(photo))
                      .filter(QStringLiteral("outside"))
                      .size(),
            1)
            << run.lines.join(u'\n').toStdString();
    }
    EXPECT_TRUE(run.lines.last().startsWith(QStringLiteral("2 files, 2 failed")))
        << run.lines.join(u'\n').toStdString();
    EXPECT_TRUE(QDir(output).entryList(QDir::Files).isEmpty());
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
    const QString preset = writeLargePhotosAndPngPreset(dir);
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

// Stopped after its first photo, the run's last line counts only the photos that ended (each with
// its own line above, and its output in the folder), says how many were not processed and that it
// was interrupted, and gives the rate over the photos that ended.
TEST(KorvaneBatchProgram, AnInterruptedRunCountsOnlyThePhotosThatEnded)
{
    TempDir dir;
    const QString preset = writeLargePhotosAndPngPreset(dir);
    const QString output = dir.file(QStringLiteral("out"));
    QProcess process;
    process.start(driverProgram(),
        {QStringLiteral("--preset"), preset, QStringLiteral("--output"), output, QStringLiteral("--width"),
            QStringLiteral("1"), dir.file(QStringLiteral("photos"))});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray received;
    while (!received.contains('\n') && process.waitForReadyRead(60000))
        received += process.readAllStandardOutput();
    ASSERT_TRUE(received.startsWith("ok ")) << received.toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    received += process.readAllStandardOutput();
    DriverRun run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(received).split(u'\n', Qt::SkipEmptyParts);
    const std::string shown = run.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.exitCode, 1);

    const QRegularExpressionMatch summary =
        QRegularExpression(QStringLiteral("^(\\d+) files, 0 failed, (\\d+) not processed, interrupted, "
                                          "wall ([0-9.]+) s, ([0-9.]+) photos/s, peak RSS \\d+ MB$"))
            .match(run.lines.last());
    ASSERT_TRUE(summary.hasMatch()) << shown;
    const QStringList written = writtenPaths(run);
    const int ended = summary.captured(1).toInt();
    EXPECT_EQ(ended, written.size()) << shown;
    EXPECT_EQ(ended + summary.captured(2).toInt(), 16) << shown;
    EXPECT_LT(ended, 16) << shown;
    const double wall = summary.captured(3).toDouble();
    EXPECT_NEAR(summary.captured(4).toDouble(), ended / wall, 0.01 + 0.02 * ended / wall) << shown;
    QStringList outputs;
    QDirIterator files(output, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        outputs << files.next();
    outputs.sort();
    QStringList sortedWritten = written;
    sortedWritten.sort();
    EXPECT_EQ(outputs, sortedWritten) << shown;
}

// Starting libvips writes the environment, which another thread may be reading at that moment
// (the time zone of a file's date, for one) and then read freed memory: such state is written
// while the driver has its main thread alone, before its workers start.
TEST(KorvaneBatchProgram, WritesProcessWideStateOnlyBeforeItsThreadsStart)
{
    TempDir dir;
    const QStringList photos = writePhotos(dir, 3);
    const QVariantMap toPng {{rawValue(KVPresetKeys::format),
        QVariantMap {{rawValue(KVFormatSettings::KVFormatDefaultsKeys::outputType), qint64(2)}}}};
    const testsupport::ProcessStateWatch watch(dir);
    const DriverRun run = runProgram(driverProgram(),
        QStringList {QStringLiteral("--preset"), writePreset(dir, toPng), QStringLiteral("--output"),
            dir.file(QStringLiteral("out"))}
            + photos,
        watch.environment());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(writtenPaths(run).size(), 3);
    EXPECT_TRUE(watch.notes().join(u'\n').contains(QStringLiteral("setenv VIPSHOME"))) // the watch saw it
        << watch.notes().join(u'\n').toStdString();
    const QStringList beside = watch.notesBesideOtherThreads();
    EXPECT_TRUE(beside.isEmpty()) << beside.join(u'\n').toStdString();
}

TEST(KorvaneBatchProgram, APresetOrSettingsItCannotUseSayWhatIsWrongAndWriteNothing)
{
    TempDir dir;
    const QStringList photos = writePhotos(dir, 2);
    const QByteArray good = testsupport::readFile(writePreset(dir, optimizing()));
    auto imageWatermarkAt = [](const std::optional<QString> &picture, std::optional<double> side = 100) {
        KVWatermark watermark;
        watermark.setPostsPropertyChangedNotifications(false);
        watermark.setType(KVWatermarkType::image);
        watermark.setImagePath(picture);
        watermark.setImageWidth(side);
        watermark.setImageHeight(side);
        return QVariantMap {
            {rawValue(KVPresetKeys::watermarks), QVariantList {watermark.dictionaryRepresentation()}}};
    };
    const QVariantMap widthZero {{rawValue(KVPresetKeys::resize),
        QVariantMap {{rawValue(KVResizeSettings::KVResizeDefaultsKeys::type), qint64(0)},
            {rawValue(KVResizeSettings::KVResizeDefaultsKeys::width), qint64(0)}}}};
    QVariantMap noWidth {{rawValue(KVPresetKeys::resize),
        QVariantMap {{rawValue(KVResizeSettings::KVResizeDefaultsKeys::type), qint64(0)}}}};
    noWidth.insert(optimizing());
    QVariantMap noPicture = imageWatermarkAt(std::nullopt);
    noPicture.insert(optimizing());
    // A text mark whose size follows the photo at no share of it, as a preset file can hold it.
    const QVariantMap textAtNoSize = [] {
        KVWatermark watermark;
        watermark.setPostsPropertyChangedNotifications(false);
        watermark.setType(KVWatermarkType::text);
        watermark.setText(QStringLiteral("Studio"));
        watermark.setSizeProportion(0);
        watermark.setAdjustsSizeProportionallyToImage(true);
        return QVariantMap {
            {rawValue(KVPresetKeys::watermarks), QVariantList {watermark.dictionaryRepresentation()}}};
    }();
    const struct
    {
        const char *name;
        std::function<QString()> preset;
        const char *says;
    } cases[] = {
        {"missing", [&] { return dir.file(QStringLiteral("none.plist")); }, "no preset file"},
        {"empty", [&] { return dir.write(QStringLiteral("empty.plist"), {}); }, "is empty"},
        {"truncated", [&] { return dir.write(QStringLiteral("cut.plist"), good.left(good.size() / 2)); },
            "is not a readable property list"},
        {"binary",
            [&] { return dir.write(QStringLiteral("bin.plist"), QByteArray("\x00\xff\xfe\x01bplist", 10)); },
            "is not a readable property list"},
        {"a list at its root",
            [&] {
                return dir.write(
                    QStringLiteral("list.plist"), platform::PropertyList::toXml(QVariantList {1, 2}).value());
            },
            "root is not a dictionary"},
        {"another preset",
            [&] {
                return dir.write(QStringLiteral("other.plist"),
                    platform::PropertyList::toXml(QVariantMap {{QStringLiteral("holiday"), QVariantMap {}}})
                        .value());
            },
            "holds no preset \"default\"; it holds: holiday"},
        {"resize to width 0", [&] { return writePreset(dir, widthZero); }, "resize width is 0 pixels"},
        {"resize without a width", [&] { return writePreset(dir, noWidth); }, "resize width is not set"},
        {"image watermark without a picture", [&] { return writePreset(dir, noPicture); },
            "An image watermark has no picture"},
        {"text watermark sized to no share of the photo", [&] { return writePreset(dir, textAtNoSize); },
            "The text watermark \u201cStudio\u201d keeps its size in proportion to each photo at 0 %"},
        {"missing watermark picture",
            [&] { return writePreset(dir, imageWatermarkAt(dir.file(QStringLiteral("logo.png")))); },
            "picture of an image watermark is missing"},
        {"missing watermark picture, no stored size",
            [&] { return writePreset(dir, imageWatermarkAt(dir.file(QStringLiteral("logo.png")), {})); },
            "picture of an image watermark is missing"},
        {"watermark picture beyond the limit",
            [&] {
                return writePreset(dir,
                    imageWatermarkAt(
                        dir.write(QStringLiteral("huge.png"), fixtures::pngHeaderOnly({60000, 60000}))));
            },
            "is 60000 × 60000 pixels"},
        {"watermark picture cut short",
            [&] {
                return writePreset(dir,
                    imageWatermarkAt(dir.write(QStringLiteral("cut.png"), fixtures::pngCutShort({64, 48}))));
            },
            "damaged or cut short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = dir.file(QStringLiteral("out"));
        const DriverRun run = runDriver({QStringLiteral("--preset"), c.preset(), QStringLiteral("--output"),
            output, photos[0], photos[1]});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.says))) << run.errors.toStdString();
        EXPECT_TRUE(run.lines.isEmpty()) << run.lines.join(u'\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

TEST(KorvaneBatchProgram, AReadOnlyOutputFolderIsRefusedBeforeAnyPhoto)
{
    TempDir dir;
    const QStringList photos = writePhotos(dir, 1);
    const QString preset = writePreset(dir, optimizing());
    const QString output = dir.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(output));
    const QStringList arguments {
        QStringLiteral("--preset"), preset, QStringLiteral("--output"), output, photos[0]};
    DriverRun run;
    if (::geteuid() != 0) {
        QFile::setPermissions(output, QFile::ReadOwner | QFile::ExeOwner);
        run = runDriver(arguments);
    } else {
        // Root writes into any folder; a read-only file system mounted over the folder, in a mount
        // namespace of the driver's own, stops it too.
        const DriverRun probe = runProgram(QStringLiteral("unshare"),
            {QStringLiteral("-m"), QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                QStringLiteral("-o"), QStringLiteral("ro"), QStringLiteral("tmpfs"), output});
        if (probe.exitCode != 0)
            GTEST_SKIP() << "no read-only folder can be made for root here";
        run = runProgram(QStringLiteral("unshare"),
            QStringList {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("mount -t tmpfs -o ro tmpfs \"$0\" && exec \"$@\""), output, driverProgram()}
                + arguments);
    }
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("cannot write into the output folder %1").arg(output)))
        << run.errors.toStdString();
    EXPECT_TRUE(run.lines.isEmpty()) << run.lines.join(u'\n').toStdString();
}

// Photos whose names are not UTF-8, in a folder and named directly, are processed and written
// under names that keep their bytes; the lines name them by those bytes too.
TEST(KorvaneBatchProgram, PhotosWhoseNamesAreNotUtf8AreProcessedLikeAnyOther)
{
    TempDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QStringList photos = writePhotos(dir, 2);
    ASSERT_TRUE(testsupport::moveToNativePath(photos[0], root + "/photos/caf\xE9.jpg"));
    ASSERT_TRUE(testsupport::moveToNativePath(photos[1], root + "/loose/\xFF\xFE.jpg"));
    // The shell hands the name's bytes over as they are; a QString argument could not hold them.
    QProcess process;
    process.start(QStringLiteral("sh"),
        {QStringLiteral("-c"),
            QStringLiteral("exec \"$0\" --preset \"$1\" --output \"$2\" \"$3\" \"$(printf "
                           "'%s/\\377\\376.jpg' \"$4\")\""),
            driverProgram(), writePreset(dir, optimizing()), dir.file(QStringLiteral("out")),
            dir.file(QStringLiteral("photos")), dir.file(QStringLiteral("loose"))});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QByteArray printed = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QByteArray out = root + "/out";
    EXPECT_TRUE(printed.contains("ok " + root + "/photos/caf\xE9.jpg -> " + out + "/photos/caf\xE9.jpg\n"))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains("ok " + root + "/loose/\xFF\xFE.jpg -> " + out + "/\xFF\xFE.jpg\n"))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains("2 files, 0 failed")) << printed.toStdString();
    EXPECT_TRUE(testsupport::nativeNamesIn(out + "/photos").contains("caf\xE9.jpg"));
}

// An output folder inside the folder given is not taken as input by the next run, whether the
// driver made it or it was the user's: the second run processes the same photos as the first.
TEST(KorvaneBatchProgram, ARunDoesNotTakeEarlierOutputsForPhotos)
{
    for (const bool usersOwn : {false, true}) {
        SCOPED_TRACE(usersOwn ? "the user's own folder" : "a folder the driver made");
        TempDir dir;
        writePhotos(dir, 3);
        dir.write(QStringLiteral("photos/mine/kept.jpg"), fixtures::makeJpeg({.width = 32, .height = 32}));
        const QString output = dir.file(QStringLiteral("photos/out"));
        if (usersOwn)
            ASSERT_TRUE(QDir().mkpath(output));
        const QStringList arguments {QStringLiteral("--preset"), writePreset(dir, optimizing()),
            QStringLiteral("--output"), output, dir.file(QStringLiteral("photos"))};
        const DriverRun first = runDriver(arguments);
        const DriverRun second = runDriver(arguments);
        for (const DriverRun &run : {first, second}) {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
            EXPECT_EQ(run.lines.filter(QRegularExpression(QStringLiteral("^ok "))).size(), 4)
                << run.lines.join(u'\n').toStdString();
        }
        EXPECT_TRUE(second.lines.contains(
            QStringLiteral("skipped %1: a folder Korvane wrote photos into").arg(output)))
            << second.lines.join(u'\n').toStdString();
    }
}

// The folders the driver makes on the way to a new output folder are the user's: a photo put there
// later is taken like any other, and only the output folder is left out.
TEST(KorvaneBatchProgram, FoldersMadeOnTheWayToTheOutputFolderStayTheUsers)
{
    TempDir dir;
    writePhotos(dir, 1);
    const QString output = dir.file(QStringLiteral("N/deeper/out"));
    const QStringList arguments {QStringLiteral("--preset"), writePreset(dir, optimizing()),
        QStringLiteral("--output"), output, dir.path()};
    const DriverRun first = runDriver(arguments);
    EXPECT_EQ(first.exitCode, 0) << first.errors.toStdString();
    const QString late =
        dir.write(QStringLiteral("N/new/late.jpg"), fixtures::makeJpeg({.width = 32, .height = 32}));

    const DriverRun second = runDriver(arguments);
    EXPECT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_EQ(second.lines.filter(QRegularExpression(QStringLiteral("^ok "))).size(), 2)
        << second.lines.join(u'\n').toStdString();
    EXPECT_EQ(second.lines.filter(QStringLiteral("ok %1 -> ").arg(late)).size(), 1)
        << second.lines.join(u'\n').toStdString();
    EXPECT_EQ(second.lines.filter(QStringLiteral("skipped ")),
        QStringList {QStringLiteral("skipped %1: a folder Korvane wrote photos into").arg(output)});
}

// A run killed outright cannot remove its partial files; the next run into the folder does, and
// leaves those of a run still writing there.
TEST(KorvaneBatchProgram, TheNextRunRemovesWhatAKilledRunLeft)
{
    TempDir dir;
    const QString preset = writeLargePhotosAndPngPreset(dir);
    const QString output = dir.file(QStringLiteral("out"));
    QProcess killed;
    killed.start(driverProgram(),
        {QStringLiteral("--preset"), preset, QStringLiteral("--output"), output,
            dir.file(QStringLiteral("photos"))});
    ASSERT_TRUE(killed.waitForStarted());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !temporaryFilesIn(output).isEmpty(); }, 60000));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(60000));
    const QStringList left = temporaryFilesIn(output);
    ASSERT_FALSE(left.isEmpty());
    // Another writer's file, still being written (its lock held here).
    TemporaryOutputFile writing(QDir(output).filePath(QStringLiteral("other.jpg")));
    ASSERT_TRUE(writing.isValid());

    const DriverRun next = runDriver({QStringLiteral("--preset"), preset, QStringLiteral("--output"), output,
        dir.file(QStringLiteral("photos/photo0.jpg"))});
    EXPECT_EQ(next.exitCode, 0) << next.errors.toStdString();
    EXPECT_EQ(temporaryFilesIn(output), QStringList {writing.path()});
}

// Photos of each kind the driver reads, a HEIC one carrying a colour profile among them, each
// given a text and an image mark and made 200 pixels wide, then written as JPEG, PNG and TIFF:
// every output is a photo of the format asked for, 200 × 150, with both marks on it. Built with
// the sanitizers, this is their run of the driver through its loaders, marks and writers.
TEST(KorvaneBatchProgram, MarksAndResizesPhotosOfEveryKindIntoEachOutputFormat)
{
    TempDir dir;
    const vips::VImage grey = fixtures::uniform(400, 300, {90, 90, 90});
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("photos"))));
    const QString heic = fixtures::write(
        withSrgbProfile(grey), dir.file(QStringLiteral("photos/heic.heic")), "[compression=hevc]");
    ASSERT_NE(
        vips::VImage::new_from_file(QFile::encodeName(heic).constData()).get_typeof(VIPS_META_ICC_NAME), 0)
        << "the HEIC photo carries no colour profile";
    fixtures::write(grey, dir.file(QStringLiteral("photos/tiff.tif")));
    fixtures::write(grey, dir.file(QStringLiteral("photos/png.png")));
    fixtures::write(grey, dir.file(QStringLiteral("photos/jpeg.jpg")));
    const QVariantMap marksAndResize {
        {rawValue(KVPresetKeys::watermarks),
            QVariantList {blueText().dictionaryRepresentation(), redPicture(dir).dictionaryRepresentation()}},
        {rawValue(KVPresetKeys::resize),
            QVariantMap {{rawValue(KVResizeSettings::KVResizeDefaultsKeys::type), qint64(0)},
                {rawValue(KVResizeSettings::KVResizeDefaultsKeys::width), qint64(200)}}}};

    const struct
    {
        KVFormatSettings::KVOutputType type;
        const char *loader;
    } formats[] = {
        {KVFormatSettings::KVOutputType::JPEG, "jpegload"},
        {KVFormatSettings::KVOutputType::PNG, "pngload"},
        {KVFormatSettings::KVOutputType::TIFF, "tiffload"},
    };
    for (const auto &format : formats) {
        SCOPED_TRACE(format.loader);
        QVariantMap sections = marksAndResize;
        sections.insert(rawValue(KVPresetKeys::format),
            QVariantMap {
                {rawValue(KVFormatSettings::KVFormatDefaultsKeys::outputType), rawValue(format.type)}});
        const DriverRun run =
            runDriver({QStringLiteral("--preset"), writePreset(dir, sections), QStringLiteral("--output"),
                dir.file(QStringLiteral("out-%1").arg(format.loader)), dir.file(QStringLiteral("photos"))});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList written = writtenPaths(run);
        EXPECT_EQ(written.size(), 4) << run.lines.join(u'\n').toStdString() << run.errors.toStdString();
        for (const QString &path : written) {
            SCOPED_TRACE(path.toStdString());
            const vips::VImage image = vips::VImage::new_from_file(QFile::encodeName(path).constData());
            EXPECT_STREQ(image.get_string(VIPS_META_LOADER), format.loader);
            EXPECT_EQ(image.width(), 200);
            EXPECT_EQ(image.height(), 150);
            const vips::VImage rgb =
                image.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_INT);
            EXPECT_GT(((rgb[2] - rgb[0]) > 80).avg(), 0) << "no blue text";
            EXPECT_GT(((rgb[0] - rgb[2]) > 80).avg(), 0) << "no red picture";
        }
    }
}
