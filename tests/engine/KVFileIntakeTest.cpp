#include "engine/KVFileIntake.h"

#include "engine/KVOutputReservations.h"
#include "platform/NativePaths.h"

#include "support/EncodedFixtures.h"
#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

// The intake of the shell and of the command-line driver: what is taken, what is refused and what
// is missing, with the folders handed in.
TEST(KVFileIntake, TakesPhotosOnceRefusesAnimationsAndNamesMissingPaths)
{
    testsupport::TempDir dir;
    const QString photo = dir.write(QStringLiteral("trip/a.jpg"), "jpeg by name");
    dir.write(QStringLiteral("trip/notes.txt"), "words");
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("trip/deep"))));
    vips::VImage strip = fixtures::uniform(4, 8, {200, 30, 30}).copy();
    strip.set("page-height", 4);
    const QString animation = fixtures::write(strip, dir.file(QStringLiteral("trip/deep/moving.gif")));
    const QString still =
        fixtures::write(fixtures::uniform(4, 4, {0, 0, 0}), dir.file(QStringLiteral("still.gif")));
    const QString missing = dir.file(QStringLiteral("gone.jpg"));

    const KVFileIntakeResult result =
        KVFileIntake::takeIn({dir.file(QStringLiteral("trip/")), photo, still, missing, still});

    EXPECT_EQ(result.acceptedPaths, (QStringList {photo, still}));
    EXPECT_EQ(result.refusedAnimations, QStringList {animation});
    EXPECT_EQ(result.missingPaths, QStringList {missing});
    const QString trip = dir.file(QStringLiteral("trip"));
    EXPECT_EQ(result.rootFolders, (QMap<QString, QString> {{trip, trip}}));

    EXPECT_EQ(KVFileIntake::gifFrameCount(animation), 2);
    EXPECT_EQ(KVFileIntake::gifFrameCount(still), 1);
    EXPECT_EQ(KVFileIntake::gifFrameCount(photo), std::nullopt);
    EXPECT_TRUE(KVFileIntake::takeIn({photo}, {QStringLiteral("public.png")}).acceptedPaths.isEmpty());
}

namespace {

using Skipped = QList<QPair<QString, KVSkipReason>>;

Skipped skipped(const KVFileIntakeResult &result)
{
    Skipped paths;
    for (const KVSkippedPath &path : result.skippedPaths)
        paths.append({path.path, path.reason});
    return paths;
}

} // namespace

TEST(KVFileIntake, TakesOnlyRegularFilesOnceAndSaysWhatItLeftOut)
{
    testsupport::TempDir dir;
    const QString photo = dir.write(QStringLiteral("photos/a.jpg"), "jpeg bytes");
    const QString heif = dir.write(QStringLiteral("photos/b.heif"), "heif bytes");
    dir.write(QStringLiteral("photos/notes.txt"), "text");
    const QString pipe = dir.file(QStringLiteral("photos/c.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString locked = dir.write(QStringLiteral("photos/d.jpg"), "jpeg bytes");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    dir.write(QStringLiteral("photos/private/e.jpg"), "jpeg bytes");
    const QString lockedFolder = dir.file(QStringLiteral("photos/private"));
    ASSERT_EQ(::chmod(QFile::encodeName(lockedFolder).constData(), 0), 0);
    QFile::link(photo, dir.file(QStringLiteral("link.jpg")));
    const QString text = dir.file(QStringLiteral("photos/notes.txt"));
    testsupport::FilePermissionsEnforced enforced;
    ASSERT_FALSE(QFile(locked).open(QIODevice::ReadOnly));

    // The same photo under other spellings and through a link is taken once, as first given.
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const KVFileIntakeResult result = KVFileIntake::takeIn({QStringLiteral("photos/a.jpg"),
        QStringLiteral("./photos/a.jpg"), dir.path() + QStringLiteral("//photos/a.jpg"),
        dir.file(QStringLiteral("link.jpg")), pipe, locked, heif, text});
    QDir::setCurrent(previousFolder);
    EXPECT_EQ(result.acceptedPaths, QStringList {QStringLiteral("photos/a.jpg")});
    EXPECT_EQ(skipped(result),
        (Skipped {{pipe, KVSkipReason::notRegularFile}, {locked, KVSkipReason::unreadableFile},
            {heif, KVSkipReason::unsupportedType}, {text, KVSkipReason::notNamedLikePhoto}}));
    QStringList described;
    for (const KVSkippedPath &path : result.skippedPaths)
        described << path.description;
    EXPECT_EQ(described,
        (QStringList {QStringLiteral("not a file but a pipe, socket or device"),
            QStringLiteral("the photo cannot be opened (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(EACCES))),
            QStringLiteral("Korvane does not process .heif files"),
            QStringLiteral("not named like a photo of a type Korvane processes")}));

    // In a folder, only what is named like a photo is worth a word, and a folder that cannot be
    // listed; the pipe is not opened.
    const KVFileIntakeResult folder = KVFileIntake::takeIn({dir.file(QStringLiteral("photos"))});
    EXPECT_EQ(folder.acceptedPaths, QStringList {photo});
    EXPECT_EQ(skipped(folder),
        (Skipped {{heif, KVSkipReason::unsupportedType}, {pipe, KVSkipReason::notRegularFile},
            {locked, KVSkipReason::unreadableFile}, {lockedFolder, KVSkipReason::unreadableFolder}}));
    ::chmod(QFile::encodeName(lockedFolder).constData(), 0700);
}

// Folders are taken by name at every depth, whatever order the file system keeps them in (ext4 a
// hash order, tmpfs the newest first), so the list and a rename's numbers follow the names.
TEST(KVFileIntake, FoldersAreTakenInNameOrder)
{
    testsupport::TempDir dir;
    const QStringList written {QStringLiteral("trip/IMG_0003.jpg"), QStringLiteral("trip/IMG_0001.jpg"),
        QStringLiteral("trip/day2/IMG_0010.jpg"), QStringLiteral("trip/IMG_0002.jpg"),
        QStringLiteral("trip/day2/IMG_0009.jpg"), QStringLiteral("trip/zz.jpg")};
    for (const QString &name : written)
        dir.write(name, "jpeg by name");

    const KVFileIntakeResult result = KVFileIntake::takeIn({dir.file(QStringLiteral("trip"))});

    QStringList expected;
    for (const char *name : {"trip/IMG_0001.jpg", "trip/IMG_0002.jpg", "trip/IMG_0003.jpg",
             "trip/day2/IMG_0009.jpg", "trip/day2/IMG_0010.jpg", "trip/zz.jpg"})
        expected << dir.file(QString::fromLatin1(name));
    EXPECT_EQ(result.acceptedPaths, expected);
}

// Names are bytes on Linux and need not be UTF-8 (an old camera's card, a copy from another
// system): such photos are taken like any other, in a folder and handed in by name, under paths
// that give their bytes back.
TEST(KVFileIntake, NamesThatAreNotUtf8AreTakenWithTheirBytes)
{
    testsupport::TempDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray jpeg = fixtures::makeJpeg({.width = 8, .height = 8});
    for (const QByteArray &name : {QByteArray("trip/caf\xE9.jpg"), QByteArray("trip/\xE9t\xE9/b.jpg"),
             QByteArray("trip/a.jpg"), QByteArray("\xFF\xFE.jpg")})
        ASSERT_TRUE(
            testsupport::moveToNativePath(dir.write(QStringLiteral("photo.jpg"), jpeg), root + '/' + name));

    const KVFileIntakeResult result = KVFileIntake::takeIn({platform::NativePaths::fromNative(root + "/trip"),
        platform::NativePaths::fromNative(root + "/\xFF\xFE.jpg")});

    QList<QByteArray> taken;
    for (const QString &path : result.acceptedPaths)
        taken << platform::NativePaths::toNative(path);
    EXPECT_EQ(taken,
        (QList<QByteArray> {root + "/trip/a.jpg", root + "/trip/caf\xE9.jpg", root + "/trip/\xE9t\xE9/b.jpg",
            root + "/\xFF\xFE.jpg"}));
    EXPECT_TRUE(result.missingPaths.isEmpty());
    EXPECT_TRUE(result.skippedPaths.isEmpty());
}

// Earlier outputs inside an added folder are not photos to process again: a walk leaves out the
// folders Korvane made for its output and the output folder of the batch to come, and enters
// every folder the user made. An output folder handed in itself is taken whole.
TEST(KVFileIntake, AWalkLeavesOutOutputFoldersButNeverTheUsersOwn)
{
    testsupport::TempDir dir;
    // Made as a batch makes its output folders, then filled.
    KVOutputReservations reservations;
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("in"))));
    ASSERT_TRUE(reservations.createFolderIfNeeded(dir.file(QStringLiteral("in/[Watermark]"))));
    ASSERT_TRUE(reservations.createFolderIfNeeded(dir.file(QStringLiteral("in/[Watermark]/in"))));
    for (const char *name : {"in/a.jpg", "in/own/b.jpg", "in/[Watermark]/a.jpg", "in/[Watermark]/in/c.jpg",
             "in/next/d.jpg", "in/fake/.korvane-output/e.jpg"})
        dir.write(QString::fromLatin1(name), "jpeg by name");
    const QString in = dir.file(QStringLiteral("in"));
    const QString next = dir.file(QStringLiteral("in/next"));
    const QString earlier = dir.file(QStringLiteral("in/[Watermark]"));

    struct Case
    {
        const char *name;
        QStringList handedIn;
        QStringList outputFolders;
        QStringList taken;
        QStringList leftOut;
    };
    const auto files = [&](std::initializer_list<const char *> names) {
        QStringList paths;
        for (const char *name : names)
            paths << dir.file(QString::fromLatin1(name));
        return paths;
    };
    const Case cases[] = {
        {"the input folder", {in}, {next},
            files({"in/a.jpg", "in/fake/.korvane-output/e.jpg", "in/own/b.jpg"}), {earlier, next}},
        {"no output folder named", {in}, {},
            files({"in/a.jpg", "in/fake/.korvane-output/e.jpg", "in/next/d.jpg", "in/own/b.jpg"}), {earlier}},
        {"an earlier output folder itself", {earlier}, {next},
            files({"in/[Watermark]/a.jpg", "in/[Watermark]/in/c.jpg"}), {}},
        {"the coming output folder itself", {next}, {next}, files({"in/next/d.jpg"}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const KVFileIntakeResult result =
            KVFileIntake::takeIn(c.handedIn, KVFileIntake::supportedFileTypes(), c.outputFolders);
        EXPECT_EQ(result.acceptedPaths, c.taken);
        QStringList leftOut;
        for (const KVSkippedPath &skipped : result.skippedPaths)
            leftOut << skipped.path;
        EXPECT_EQ(leftOut, c.leftOut);
    }
}
