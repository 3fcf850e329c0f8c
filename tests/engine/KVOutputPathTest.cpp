/*
 * Tests how output files are typed, named and placed. KVOutputFileType picks the format to write
 * and its extension. KVOutputPath builds numbered names and full paths from a Request, checking a
 * shared KVOutputReservations so that it avoids both names on disk and names already handed out in
 * the batch. A source below an added root folder keeps its place under the mirrored folder.
 * KVOutputReservations records the folders it creates, marks the ones that receive output, and on
 * removeCreatedItems deletes what the batch made. KVPhotoOrderTurns makes each photo wait for
 * lower numbers, and KVOutputFolder clears files left by killed batches.
 */
#include "engine/KVOutputPath.h"
#include "engine/KVOutputFileType.h"
#include "engine/KVOutputFolder.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

using platform::BitmapFileType;
using OutputType = KVFormatSettings::KVOutputType;
using NumberFormat = KVRenameSettings::KVNumberFormat;
using Position = KVRenameSettings::KVDigitsPosition;
using testsupport::TempDir;

namespace {

// Enables renaming, then sets the name, the digit format and the digit position.
KVRenameSettings rename(std::optional<QString> name, NumberFormat format, Position position)
{
    KVRenameSettings settings;
    settings.setIsRenameEnabled(true);
    settings.name = name;
    settings.numberFormat = format;
    settings.digitsPosition = position;
    return settings;
}

KVOutputPath::Request request(const QString &imagePath, const QString &output)
{
    KVOutputPath::Request r;
    r.imagePath = imagePath;
    r.outputDirectoryPath = output;
    return r;
}

QString path(const KVOutputPath::Request &r, const QString &extension, KVOutputReservations &reservations)
{
    return KVOutputPath::determineOutputPathWithPathExtension(r, extension, reservations).value_or("<none>");
}

} // namespace

// Explicit output types give their own format and a lower-case extension. dontChange keeps the
// source's format and its extension as written, case included (JPEG, PNG, tif). HEIC, HEIF and
// sources with no identifier fall back to JPEG data named .jpg.
TEST(KVOutputFileType, TypeAndExtensionOfEveryOutputType)
{
    struct Case
    {
        OutputType type;
        const char *source;
        std::optional<QString> identifier;
        BitmapFileType fileType;
        const char *extension;
    };
    const Case cases[] = {
        {OutputType::JPEG, "/in/IMG_1.PNG", "public.png", BitmapFileType::JPEG, "jpg"},
        {OutputType::PNG, "/in/a.jpg", "public.jpeg", BitmapFileType::PNG, "png"},
        {OutputType::GIF, "/in/a.jpg", "public.jpeg", BitmapFileType::GIF, "gif"},
        {OutputType::BMP, "/in/a.jpg", "public.jpeg", BitmapFileType::BMP, "bmp"},
        {OutputType::TIFF, "/in/a.jpg", "public.jpeg", BitmapFileType::TIFF, "tiff"},
        {OutputType::dontChange, "/in/IMG_1.JPEG", "public.jpeg", BitmapFileType::JPEG, "JPEG"},
        {OutputType::dontChange, "/in/IMG_1.PNG", "public.png", BitmapFileType::PNG, "PNG"},
        {OutputType::dontChange, "/in/a.gif", "com.compuserve.gif", BitmapFileType::GIF, "gif"},
        {OutputType::dontChange, "/in/a.tif", "public.tiff", BitmapFileType::TIFF, "tif"},
        {OutputType::dontChange, "/in/a.bmp", "com.microsoft.bmp", BitmapFileType::BMP, "bmp"},
        // No writer of their own: JPEG data, named so.
        {OutputType::dontChange, "/in/IMG_2.HEIC", "public.heic", BitmapFileType::JPEG, "jpg"},
        {OutputType::dontChange, "/in/IMG_3.heif", "public.heif", BitmapFileType::JPEG, "jpg"},
        {OutputType::dontChange, "/in/odd.xyz", std::nullopt, BitmapFileType::JPEG, "jpg"},
    };
    for (const Case &c : cases) {
        const KVOutputFileType result = KVOutputFileType::forOutputType(c.type, c.source, c.identifier);
        EXPECT_EQ(result.fileType, c.fileType) << c.source;
        EXPECT_EQ(result.pathExtension, c.extension) << c.source;
    }
}

TEST(KVOutputPath, NumberedNames)
{
    struct Case
    {
        std::optional<QString> name;
        NumberFormat format;
        Position position;
        qint64 number;
        const char *expected;
    };
    // Digits are padded with zeros to at least the format's width and never cut: 12345 stays whole
    // with four digits, and 1000 with three. -5 is padded as the text "-5", giving "000-5". An
    // empty or missing name leaves only the digits.
    const Case cases[] = {
        {"trip", NumberFormat::fourDigits, Position::suffix, 7, "trip0007"},
        {"trip", NumberFormat::fourDigits, Position::prefix, 7, "0007trip"},
        {std::nullopt, NumberFormat::fourDigits, Position::suffix, 7, "0007"},
        {"trip", NumberFormat::fourDigits, Position::suffix, 12345, "trip12345"},
        {"t", NumberFormat::fourDigits, Position::suffix, 42, "t0042"},
        {"t", NumberFormat::fourDigits, Position::suffix, 420, "t0420"},
        {"t", NumberFormat::threeDigits, Position::suffix, 7, "t007"},
        {"t", NumberFormat::threeDigits, Position::suffix, 42, "t042"},
        {"t", NumberFormat::threeDigits, Position::suffix, 1000, "t1000"},
        {"t", NumberFormat::twoDigits, Position::suffix, 7, "t07"},
        {"t", NumberFormat::twoDigits, Position::suffix, 99, "t99"},
        {"t", NumberFormat::oneDigit, Position::suffix, 7, "t7"},
        {"t", NumberFormat::fourDigits, Position::suffix, -5, "t000-5"},
        {"", NumberFormat::twoDigits, Position::prefix, 3, "03"},
        // A name from a preset never makes a path: "/" and NUL are replaced.
        {QString("../up/") + QChar(0) + "x", NumberFormat::oneDigit, Position::suffix, 1, ".._up__x1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            KVOutputPath::determineNewFileNameWithFileNumber(rename(c.name, c.format, c.position), c.number),
            c.expected);

    // A base name too long for a file name is cut at a character boundary; the number stays.
    const QString longName = QString(300, QChar(0x00E9)); // 2 bytes each
    // Each name is 300 two-byte characters, 600 UTF-8 bytes. The result must fit in 255 - 20 = 235
    // bytes, keep its number at the chosen end, and survive a round trip through UTF-8 unchanged.
    for (Position position : {Position::suffix, Position::prefix}) {
        const QString name = KVOutputPath::determineNewFileNameWithFileNumber(
            rename(longName, NumberFormat::fourDigits, position), 7);
        EXPECT_LE(name.toUtf8().size(), 255 - 20);
        EXPECT_TRUE(position == Position::suffix ? name.endsWith("0007") : name.startsWith("0007"));
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
    }
}

// a.png takes a.jpg. Another source's a.jpg then gets "a 2.jpg", because the first name is
// reserved though not yet written. b.jpg already exists on disk, so the next free names are "b 2"
// and "b 3". A trailing slash on the output folder does not double the separator, a rename
// replaces the base name, and an empty extension leaves the name bare. All six handed-out paths
// are recorded.
TEST(KVOutputPath, FlatOutputAvoidsNamesOnDiskAndNamesAlreadyHandedOut)
{
    TempDir out;
    KVOutputReservations reservations;
    EXPECT_EQ(path(request("/in/a.png", out.path()), "jpg", reservations), out.file("a.jpg"));
    EXPECT_EQ(path(request("/in/a.jpg", out.path()), "jpg", reservations), out.file("a 2.jpg"));

    out.write("b.jpg", "user's file");
    EXPECT_EQ(path(request("/in/b.jpg", out.path()), "jpg", reservations), out.file("b 2.jpg"));
    EXPECT_EQ(path(request("/other/b.jpg", out.path()), "jpg", reservations), out.file("b 3.jpg"));

    KVOutputPath::Request renamed = request("/in/a.png", out.path() + "/");
    renamed.renameSettings = rename("trip", NumberFormat::fourDigits, Position::suffix);
    renamed.serialNumber = 7;
    EXPECT_EQ(path(renamed, "png", reservations), out.file("trip0007.png"));
    EXPECT_EQ(path(request("/in/noextension", out.path()), "", reservations), out.file("noextension"));
    EXPECT_EQ(reservations.outputPaths().size(), 6);
}

// Sources under a root folder keep their path below it: /U/Pics/Trip/day1/x.jpg maps to
// <Out>/Trip/day1/x.jpg, and the missing day1 folder is created when the path is handed out.
TEST(KVOutputPath, SourcesBelowAnAddedFolderKeepTheirPlace)
{
    TempDir out;
    KVOutputReservations reservations;
    const QString output = out.file("Out");
    QDir().mkpath(output);
    KVOutputPath::Request r = request("/U/Pics/Trip/day1/x.jpg", output);
    r.rootFoldersDictionary = {{"/U/Pics/Trip", output + "/Trip"}, {"/U/Other", output + "/Other"}};

    EXPECT_EQ(path(r, "jpg", reservations), output + "/Trip/day1/x.jpg");
    EXPECT_TRUE(QFileInfo(output + "/Trip/day1").isDir());
    EXPECT_EQ(path(r, "jpg", reservations), output + "/Trip/day1/x 2.jpg"); // reserved, though not on disk
    out.write("Out/Trip/day1/y.png", "user's file");
    r.imagePath = "/U/Pics/Trip/day1/y.png";
    EXPECT_EQ(path(r, "png", reservations), output + "/Trip/day1/y 2.png");

    r.renameSettings = rename("trip", NumberFormat::fourDigits, Position::suffix);
    r.serialNumber = 7;
    EXPECT_EQ(path(r, "tiff", reservations), output + "/Trip/day1/trip0007.tiff");

    // The folder must start the path; the most specific added folder wins.
    KVOutputPath::Request inside = request("/a/b/x.jpg", output);
    inside.rootFoldersDictionary = {{"/b", output + "/b"}};
    // /a/b/x.jpg contains /b but does not begin with it, so no root matches and the file goes flat
    // into the output folder.
    EXPECT_EQ(path(inside, "jpg", reservations), output + "/x.jpg");
    KVOutputPath::Request nested = request("/U/Pics/Trip/z.jpg", output);
    nested.rootFoldersDictionary = {{"/U/Pics", output + "/Pics"}, {"/U/Pics/Trip/", output + "/Trip 2"}};
    // Both roots begin the path; the longer /U/Pics/Trip/ wins over /U/Pics, and its trailing
    // slash still matches.
    EXPECT_EQ(path(nested, "jpg", reservations), output + "/Trip 2/z.jpg");
}

// A plain file sits where the mirrored root folder must be, so day1 cannot be created below it.
// The result is nullopt, and nothing is reserved.
TEST(KVOutputPath, NoPathWhenTheSubFolderCannotBeCreated)
{
    TempDir out;
    KVOutputReservations reservations;
    out.write("Trip", "a file where the folder must go");
    KVOutputPath::Request r = request("/U/Trip/day1/x.jpg", out.path());
    r.rootFoldersDictionary = {{"/U/Trip", out.file("Trip")}};
    EXPECT_EQ(KVOutputPath::determineOutputPathWithPathExtension(r, "jpg", reservations), std::nullopt);
    EXPECT_TRUE(reservations.outputPaths().isEmpty());
}

// Eight threads ask at once for a.jpg from two source folders, first flat and then mirrored into
// one Trip folder. All eight paths must differ, and none may fail.
TEST(KVOutputPath, ConcurrentSourcesNeverShareAPath)
{
    TempDir out;
    KVOutputReservations reservations;
    for (bool mirrored : {false, true}) {
        constexpr int count = 8;
        std::vector<QString> results(count);
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            // i is captured by value so each thread keeps its own index; results is sized
            // beforehand, so each thread writes its own slot.
            threads.emplace_back([&, i] {
                KVOutputPath::Request r =
                    request(QString("/U/Trip/%1/a.jpg").arg(i % 2 ? "a" : "b"), out.path());
                if (mirrored)
                    r.rootFoldersDictionary = {
                        {QString("/U/Trip/%1").arg(i % 2 ? "a" : "b"), out.file("Trip")}};
                results[size_t(i)] = path(r, "jpg", reservations);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        const QSet<QString> unique(results.begin(), results.end());
        EXPECT_EQ(unique.size(), count);
        EXPECT_FALSE(unique.contains("<none>"));
    }
}

TEST(KVOutputPath, FileNamesStayWithin255Bytes)
{
    TempDir out;
    KVOutputReservations reservations;
    // 120 characters of two bytes plus one four-byte character make 244 bytes, so with ".tiff" the
    // first name is already 249 bytes long.
    const QString base = QString(120, QChar(0x00E4)) + QString::fromUtf8("\xF0\x9F\x93\xB7"); // 244 bytes
    for (int i = 0; i < 3; ++i) {
        const QString result = path(request("/in/" + base + ".jpg", out.path()), "tiff", reservations);
        // Strips the output folder and its separator, leaving the bare file name.
        const QString name = result.mid(out.path().size() + 1);
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name); // no character cut in half
        // Each repeat gets the next number, so the names end ".tiff", " 2.tiff" and " 3.tiff".
        // Creating each file also makes its name taken on disk.
        EXPECT_TRUE(name.endsWith(i == 0 ? ".tiff" : QString(" %1.tiff").arg(i + 1)));
        QFile file(result);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << "the system takes the name";
    }
}

// Three outputs are written and a fourth path is handed out but never written. removeCreatedItems
// must delete the batch's files and created folders, keep what was there before, and clear the
// reservations.
TEST(KVOutputReservations, RemovingTheBatchTouchesOnlyWhatItCreated)
{
    TempDir out;
    KVOutputReservations reservations;
    out.write("earlier.jpg", "not ours");
    out.write("Trip/kept.txt", "not ours either");
    KVOutputPath::Request flat = request("/in/a.jpg", out.path());
    KVOutputPath::Request mirrored = request("/U/Trip/day1/deep/x.jpg", out.path());
    mirrored.rootFoldersDictionary = {{"/U/Trip", out.file("Trip")}};
    KVOutputPath::Request fresh = request("/U/New/y.jpg", out.path());
    fresh.rootFoldersDictionary = {{"/U/New", out.file("New")}};
    const QString written[] = {path(flat, "jpg", reservations), path(mirrored, "jpg", reservations),
        path(fresh, "jpg", reservations)};
    for (const QString &file : written) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    path(request("/in/never-written.jpg", out.path()), "jpg", reservations);
    // Trip already existed (it holds kept.txt), so only day1, deep and New count as created,
    // listed from the outside in.
    EXPECT_EQ(reservations.createdFolders(),
        QStringList({out.file("Trip/day1"), out.file("Trip/day1/deep"), out.file("New")}));

    reservations.removeCreatedItems();
    EXPECT_TRUE(QFile::exists(out.file("earlier.jpg")));
    EXPECT_TRUE(QFile::exists(out.file("Trip/kept.txt")));
    EXPECT_FALSE(QFileInfo::exists(out.file("Trip/day1")));
    EXPECT_FALSE(QFileInfo::exists(out.file("New")));
    // a.jpg was the batch's own output and is removed; earlier.jpg was there before and stays.
    EXPECT_FALSE(QFile::exists(out.file("a.jpg")));
    EXPECT_TRUE(reservations.outputPaths().isEmpty());
}

// Only the folders photos go into carry the output mark. The folders made on the way there stay
// the user's, until photos are to go into one of them too; a folder the batch did not make never
// gets the mark.
TEST(KVOutputReservations, OnlyTheFoldersPhotosGoIntoAreMarked)
{
    // Four folders are asked for; "mine" already exists, so only the first three asks create
    // anything.
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("mine")));
    KVOutputReservations reservations;
    for (const char *asked : {"N/deeper/out", "out/Trip/day1/night", "out/Trip", "mine"})
        ASSERT_TRUE(reservations.createFolderIfNeeded(dir.file(asked))) << asked;
    // Created folders are listed from the outside in. out/Trip was made on the way to night, so
    // asking for it directly does not list it a second time.
    EXPECT_EQ(reservations.createdFolders(),
        QStringList({dir.file("N"), dir.file("N/deeper"), dir.file("N/deeper/out"), dir.file("out"),
            dir.file("out/Trip"), dir.file("out/Trip/day1"), dir.file("out/Trip/day1/night")}));
    // A folder is marked when it was asked for and the batch created it. out/Trip was first made
    // on the way but gets the mark once it is asked for itself; mine was asked for but already
    // existed.
    const struct
    {
        const char *folder;
        bool marked;
    } cases[] = {
        {"N", false},
        {"N/deeper", false},
        {"N/deeper/out", true},
        {"out", false},
        {"out/Trip/day1", false},
        {"out/Trip/day1/night", true},
        {"out/Trip", true},
        {"mine", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KVOutputFolder::isMadeForOutput(dir.file(c.folder)), c.marked) << c.folder;

    // A stop removes the folders made on the way as well, once empty.
    reservations.removeCreatedItems();
    // The folders made on the way, N and out, go as well, since everything below them was the
    // batch's; mine stays.
    EXPECT_FALSE(QFileInfo::exists(dir.file("N")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("out")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("mine")));
}

// start(first, count) makes numbers first..first+count-1 each wait for all lower numbers in that
// range. Before start, and for numbers outside the range, waitForTurn returns true at once;
// start(100, 3) covers only 100..102.
TEST(KVPhotoOrderTurns, EachPhotoWaitsOnlyForThePhotosBeforeIt)
{
    KVPhotoOrderTurns turns;
    const auto never = [] { return false; };
    // Before the batch starts them, and outside the batch's numbers, nobody waits.
    EXPECT_TRUE(turns.waitForTurn(5, never));
    turns.start(100, 3);
    EXPECT_TRUE(turns.waitForTurn(99, never));
    EXPECT_TRUE(turns.waitForTurn(103, never));
    EXPECT_TRUE(turns.waitForTurn(100, never));

    // The third photo waits for the first two; ending the second early is not enough.
    std::atomic<bool> thirdHasItsTurn {false};
    std::thread third([&] { thirdHasItsTurn = turns.waitForTurn(102, never); });
    // Ending 101 twice does not stand in for 100, so 102 keeps waiting until 100 ends as well.
    turns.endTurn(101);
    turns.endTurn(101);
    // The sleep gives the waiting thread time to return wrongly before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(thirdHasItsTurn);
    turns.endTurn(100);
    third.join();
    EXPECT_TRUE(thirdHasItsTurn);

    // A cancelled photo stops waiting; a new batch starts the turns over.
    turns.start(0, 2);
    std::atomic<bool> cancelled {false};
    std::atomic<bool> answer {true};
    // Number 1 waits on 0, which never ends. The cancel predicate is polled while waiting, so
    // setting the flag after the thread has started still ends the wait with false.
    std::thread second([&] { answer = turns.waitForTurn(1, [&] { return cancelled.load(); }); });
    cancelled = true;
    second.join();
    EXPECT_FALSE(answer);
    // 0 is first in the new batch and waits for nothing.
    EXPECT_TRUE(turns.waitForTurn(0, never));

    // Numbers at the ends of the range.
    turns.start(std::numeric_limits<qint64>::max() - 1, 2);
    // The range max-1..max is handled without overflow: ending max-1 lets max through, and min
    // lies outside the range.
    turns.endTurn(std::numeric_limits<qint64>::max() - 1);
    EXPECT_TRUE(turns.waitForTurn(std::numeric_limits<qint64>::max(), never));
    EXPECT_TRUE(turns.waitForTurn(std::numeric_limits<qint64>::min(), never));
}

// A batch that was killed left partial files where it wrote: in the chosen folder and in the
// output folders it made there, at any depth. The next start into the chosen folder removes them,
// and searches no folder the user made.
TEST(KVOutputFolder, AStartRemovesWhatKilledBatchesLeftInTheFoldersTheyWroteInto)
{
    // The leftover's name carries the id of a process that has already exited, as a killed batch's
    // leftover would.
    TempDir chosen;
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const QString leftover = QStringLiteral(".a.jpg.0123456789abcdef.p%1.kvtmp").arg(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    // Made as a batch makes them: its output folder, then a mirrored folder with the one it passed
    // on the way there.
    KVOutputReservations earlier;
    // [Watermark] is created and marked; Trip is made on the way to day1, and day1 is marked.
    ASSERT_TRUE(earlier.createFolderIfNeeded(chosen.file(QStringLiteral("[Watermark]"))));
    ASSERT_TRUE(earlier.createFolderIfNeeded(chosen.file(QStringLiteral("[Watermark]/Trip/day1"))));
    ASSERT_TRUE(QDir().mkpath(chosen.file(QStringLiteral("mine"))));
    // Leftovers go into the chosen folder and into every folder the earlier batch made, at each
    // depth; the copy in mine must survive.
    const QStringList removed {leftover, QStringLiteral("[Watermark]/") + leftover,
        QStringLiteral("[Watermark]/Trip/") + leftover, QStringLiteral("[Watermark]/Trip/day1/") + leftover};
    for (const QString &name : removed + QStringList {QStringLiteral("mine/") + leftover})
        chosen.write(name, "partial output");

    KVOutputReservations reservations;
    // [Watermark] is taken, so the new output folder becomes "[Watermark] 2"; the same call
    // removes the leftovers.
    EXPECT_EQ(KVOutputFolder::outputFolder(chosen.path(), {QStringLiteral("Watermark")}, reservations),
        chosen.file(QStringLiteral("[Watermark] 2")));
    for (const QString &name : removed)
        EXPECT_FALSE(QFile::exists(chosen.file(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(chosen.file(QStringLiteral("mine/") + leftover)));
    // The new output folder is known for one Korvane made; the user's is not.
    EXPECT_TRUE(KVOutputFolder::isMadeForOutput(chosen.file(QStringLiteral("[Watermark] 2"))));
    EXPECT_FALSE(KVOutputFolder::isMadeForOutput(chosen.file(QStringLiteral("mine"))));
}
