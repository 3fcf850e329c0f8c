/*
 * These tests run the optimiser as a separate process on files in temporary folders and judge it
 * only from outside. They check its exit code, the bytes left on disk, the decoded pixels, the
 * metadata markers or chunks kept, the folder listing and the file permissions. The helpers in the
 * anonymous namespace build inputs: PNG encodings through vips, an iCCP/eXIf chunk pair and a set
 * of JPEG markers. Other helpers reduce outputs to values that compare with ==. Each case gets its
 * own TempDir, so no case sees another's files.
 */
#include "support/EncodedFixtures.h"
#include "support/ImageFixtures.h"
#include "support/JpegSegments.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <unistd.h>

#include <zlib.h>

using fixtures::JpegMarker;
using fixtures::JpegSpec;
using fixtures::PngChunk;
using testsupport::TempDir;

namespace {

// Every optimize() call and the termination test pass these options, so the tests expect the
// markers in everyKindOfMarker and the iCCP/eXIf chunks to come through unchanged.
const QStringList keepOptions = {QStringLiteral("--jpeg-keep-all-metadata"), QStringLiteral("--keep-exif"),
    QStringLiteral("--keep-icc-profile")};

// Runs the optimiser as the processing operation does; the exit code, or -1 when it did not end.
int optimize(const QString &path, int iterations = 10)
{
    QProcess process;
    // Standard error goes to the null device, so the messages printed for the damaged-file cases
    // are dropped and only the exit code is reported.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(fixtures::optimizerProgram(),
        QStringList {QStringLiteral("-i"), QString::number(iterations)} + keepOptions + QStringList {path});
    // A run gets 180 seconds. A timeout returns -1, which never equals the expected 0, 1 or 2, so
    // a hang fails the assertion instead of stalling the suite.
    if (!process.waitForFinished(180000))
        return -1;
    return process.exitCode();
}

// Passes the arguments exactly as given, without keepOptions, so a test can build a malformed
// command line. A timeout after 60 seconds yields -1.
int runWith(const QStringList &arguments)
{
    QProcess process;
    process.start(fixtures::optimizerProgram(), arguments);
    return process.waitForFinished(60000) ? process.exitCode() : -1;
}

// The decoded image reduced to its size, band count, sample format and raw sample bytes. The
// defaulted == compares all five, so two files are equal exactly when their pixels are identical,
// however they are encoded.
struct Decoded
{
    int width = 0;
    int height = 0;
    int bands = 0;
    int format = 0;
    QByteArray samples;
    bool operator==(const Decoded &) const = default;
};

Decoded decode(const QByteArray &file)
{
    // The empty option string lets vips choose the loader from the buffer's contents rather than
    // from a file name.
    const vips::VImage image = vips::VImage::new_from_buffer(file.constData(), size_t(file.size()), "");
    size_t size = 0;
    // write_to_memory returns a g_malloc'd block, which is copied into the QByteArray and then
    // released with g_free.
    void *memory = image.write_to_memory(&size);
    Decoded decoded {image.width(), image.height(), image.bands(), int(image.format()),
        QByteArray(static_cast<const char *>(memory), qsizetype(size))};
    g_free(memory);
    return decoded;
}

// The APPn and COM markers of a JPEG file, in order (JFIF and Adobe included).
QList<JpegMarker> applicationMarkers(const QByteArray &jpeg)
{
    QList<JpegMarker> markers;
    for (const testsupport::JpegSegment &segment : testsupport::jpegSegments(jpeg)) {
        // Code and payload travel together, so comparing two lists checks order, repeated codes
        // and every payload byte.
        if ((segment.code >= 0xE0 && segment.code <= 0xEF) || segment.code == 0xFE)
            markers.append({segment.code, segment.payload});
    }
    return markers;
}

// IDAT chunks are dropped because recompression rewrites the image data and may split it
// differently. The remaining chunks must still match one for one, in order.
QList<PngChunk> withoutImageData(const QList<PngChunk> &chunks)
{
    QList<PngChunk> result;
    for (const PngChunk &chunk : chunks) {
        if (chunk.first != "IDAT")
            result.append(chunk);
    }
    return result;
}

QStringList folderEntries(const QString &folder)
{
    // Hidden and System entries are listed too, so a leftover temporary file shows up even when
    // its name starts with a dot.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray pngOf(const vips::VImage &image, const char *options)
{
    void *buffer = nullptr;
    size_t size = 0;
    // Options are appended to the suffix, e.g. "[compression=0]" gives ".png[compression=0]",
    // which vips parses as saver options. An empty string gives plain ".png".
    image.write_to_buffer((QByteArray(".png") + options).constData(), &buffer, &size);
    QByteArray png(static_cast<const char *>(buffer), qsizetype(size));
    g_free(buffer);
    return png;
}

// An iCCP chunk holding the sRGB profile, and an eXIf chunk with an empty directory.
QList<PngChunk> profileAndExifChunks()
{
    VipsBlob *blob = vips::VImage::profile_load("srgb");
    size_t length = 0;
    const auto *profile = static_cast<const Bytef *>(vips_blob_get(blob, &length));
    // compressBound gives the worst-case output size; compress2 at level 9 lowers size to the real
    // length, which the resize below trims to.
    QByteArray compressed(int(compressBound(uLong(length))), '\0');
    uLongf size = uLongf(compressed.size());
    compress2(reinterpret_cast<Bytef *>(compressed.data()), &size, profile, uLong(length), 9);
    // profile_load hands back a reference, released here once the profile bytes have been
    // compressed.
    vips_area_unref(VIPS_AREA(blob));
    compressed.resize(qsizetype(size));
    return {{"iCCP", QByteArray("sRGB\0\0", 6) + compressed},
        {"eXIf", QByteArray("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14)}};
}

// Two entries share code 0xE1, and one payload exceeds 3000 bytes. Feeding these to three JPEG
// cases checks that repeated codes, order and a long payload all survive.
const QList<JpegMarker> everyKindOfMarker = {
    {0xE1, QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0", 16)},
    {0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42)},
    {0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14) + QByteArray(3000, 'p')},
    {0xED, QByteArray("Photoshop 3.0\0", 14) + QByteArray("8BIM\x04\x04\0\0\0\0\0\0", 12)},
    {0xFE, QByteArray("a comment")},
    {0xEF, QByteArray("private application data")},
};

/// The bytes a running process has read so far, from its I/O counters; 0 when they cannot be read.
qint64 bytesReadBy(qint64 processId)
{
    // Reads Linux's per-process I/O file. rchar counts every byte passed through read calls, from
    // any file. An unreadable file yields 0, so a caller polling for progress simply keeps
    // waiting.
    QFile counters(QStringLiteral("/proc/%1/io").arg(processId));
    if (!counters.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : counters.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

TEST(Optimizer, RepacksJpegLosslesslyKeepingEveryMarker)
{
    struct Case
    {
        const char *name;
        JpegSpec spec;
        // False only for the already progressive input, where the run is allowed to gain nothing
        // but must not grow the file.
        bool mustShrink;
    };
    const Case cases[] = {
        {"colour, standard tables", {.quality = 90, .markers = everyKindOfMarker}, true},
        {"grey", {.width = 120, .height = 90, .components = 1, .quality = 75, .markers = everyKindOfMarker},
            true},
        {"CMYK with the Adobe marker", {.width = 64, .height = 64, .components = 4, .quality = 85}, true},
        {"restart markers, odd size", {.width = 333, .height = 77, .quality = 95, .restartRows = 1}, true},
        {"already progressive and optimised",
            {.quality = 80, .progressive = true, .markers = everyKindOfMarker}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QByteArray original = fixtures::makeJpeg(c.spec);
        const QString path = dir.write(QStringLiteral("photo.jpg"), original);
        // Nonstandard permissions are set so that the check below can tell whether the rewritten
        // file kept them or got fresh defaults.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

        ASSERT_EQ(optimize(path), 0);
        const QByteArray optimised = testsupport::readFile(path);
        if (c.mustShrink)
            EXPECT_LT(optimised.size(), original.size());
        else
            EXPECT_LE(optimised.size(), original.size());
        EXPECT_EQ(applicationMarkers(optimised), applicationMarkers(original));
        // Identical decoded samples mean the repacking was lossless, not merely similar.
        EXPECT_EQ(decode(optimised), decode(original));
        // Only the photo remains, so no temporary or backup file was left beside it.
        EXPECT_EQ(folderEntries(dir.path()), QStringList {QStringLiteral("photo.jpg")});
        EXPECT_EQ(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

        // A second run finds nothing more to gain and leaves the file as it is.
        ASSERT_EQ(optimize(path), 0);
        // A second run must leave the exact bytes, not just the same size.
        EXPECT_EQ(testsupport::readFile(path), optimised);
    }
}

TEST(Optimizer, RecompressesPngKeepingPixelsAndEveryChunk)
{
    const QList<PngChunk> before = {
        {"tEXt", QByteArray("Title\0Harbour", 13)}, {"kvTs", QByteArray("private")}};
    const QList<PngChunk> after = {{"tEXt", QByteArray("Comment\0after the image data", 28)}};
    struct Case
    {
        const char *name;
        QByteArray png;
    };
    const vips::VImage rgb = fixtures::photoLike(160, 120, 3);
    // Casting to unsigned short and multiplying by 257 stretches 0..255 to 0..65535, e.g. 255 *
    // 257 = 65535, giving true 16-bit samples.
    const vips::VImage rgba16 = fixtures::photoLike(61, 47, 4).cast(VIPS_FORMAT_USHORT) * 257;
    const Case cases[] = {
        {"RGB stored uncompressed", pngOf(rgb, "[compression=0]")},
        {"RGB compressed, adam7", pngOf(rgb, "[compression=9,interlace=true]")},
        {"RGB with a colour profile and EXIF",
            fixtures::withExtraChunks(pngOf(rgb, ""), profileAndExifChunks(), {})},
        {"16-bit RGBA, adam7",
            pngOf(rgba16.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
                "[interlace=true]")},
        {"palette, 4 bits", pngOf(rgb, "[palette=true,bitdepth=4]")},
        {"grey, 1 bit", pngOf(fixtures::photoLike(50, 33, 1), "[bitdepth=1,compression=0]")},
        {"3 x 3 adam7 (empty passes)", pngOf(fixtures::photoLike(3, 3, 3), "[interlace=true,compression=0]")},
        {"1 x 1", pngOf(fixtures::photoLike(1, 1, 1), "[compression=0]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Every case is wrapped with the same before and after chunk lists, so chunk preservation
        // is tested across all colour types and interlacing.
        const QByteArray original = fixtures::withExtraChunks(c.png, before, after);
        const QString path = dir.write(QStringLiteral("image.png"), original);

        // A single iteration is used for each run.
        ASSERT_EQ(optimize(path, 1), 0);
        const QByteArray optimised = testsupport::readFile(path);
        EXPECT_LE(optimised.size(), original.size());
        EXPECT_EQ(withoutImageData(fixtures::pngChunks(optimised)),
            withoutImageData(fixtures::pngChunks(original)));
        EXPECT_EQ(decode(optimised), decode(original));
        EXPECT_EQ(folderEntries(dir.path()), QStringList {QStringLiteral("image.png")});

        ASSERT_EQ(optimize(path, 1), 0);
        // Unlike the JPEG test, a second PNG run may shrink the file further. It must only not
        // grow it.
        EXPECT_LE(testsupport::readFile(path).size(), optimised.size());
    }

    // An uncompressed photo shrinks, and more iterations never do worse than fewer.
    TempDir dir;
    const QByteArray stored = pngOf(rgb, "[compression=0]");
    const QString once = dir.write(QStringLiteral("once.png"), stored);
    const QString often = dir.write(QStringLiteral("often.png"), stored);
    ASSERT_EQ(optimize(once, 1), 0);
    ASSERT_EQ(optimize(often, 15), 0);
    // Integer arithmetic sets the limit: a 100,000-byte stored file must come out under 90,000
    // bytes.
    EXPECT_LT(QFileInfo(once).size(), stored.size() * 9 / 10);
    EXPECT_LE(QFileInfo(often).size(), QFileInfo(once).size());
}

TEST(Optimizer, LeavesDamagedForeignAndSpecialFilesUntouched)
{
    const QByteArray jpeg = fixtures::makeJpeg({.width = 200, .height = 150, .quality = 92});
    const QByteArray png = pngOf(fixtures::photoLike(80, 60, 3), "[compression=0]");
    QList<PngChunk> chunks = fixtures::pngChunks(png);

    QByteArray badChecksum = png;
    // XOR with 0x55 alters one byte at offset 40 while keeping the length, so the file stays
    // complete but its stored checksum no longer agrees with its contents.
    badChecksum[40] = char(badChecksum[40] ^ 0x55);
    QByteArray tallerThanItsData = png;
    qToBigEndian<quint32>(120, tallerThanItsData.data() + 20); // IHDR height, checksum fixed below
    // Splitting into chunks and rebuilding restores a valid checksum after the edit. The header
    // then claims 120 rows while the data holds the original 60.
    tallerThanItsData = fixtures::pngFromChunks(fixtures::pngChunks(tallerThanItsData));
    QList<PngChunk> split = chunks;
    const QByteArray data = split[1].second;
    // The chunk at index 1 is halved, and a tEXt chunk is inserted between the halves.
    split[1].second = data.left(data.size() / 2);
    split.insert(2, {"tEXt", QByteArray("Note\0between", 12)});
    split.insert(3, {"IDAT", data.mid(data.size() / 2)});

    struct Case
    {
        const char *name;
        QByteArray bytes;
        int exitCode;
    };
    // Damaged JPEG or PNG input expects exit code 1. Content that is neither format expects 0.
    // Every case is saved as photo.jpg, so the program must go by content, not by the file name.
    const Case cases[] = {
        {"JPEG cut in half", jpeg.left(jpeg.size() / 2), 1},
        {"JPEG cut inside its header", jpeg.left(100), 1},
        {"JPEG with data after its end", jpeg + QByteArray("PK\x03\x04 appended archive"), 1},
        {"PNG cut inside the image data", png.left(png.size() / 2), 1},
        {"PNG with a wrong checksum", badChecksum, 1},
        {"PNG with data after its end", png + "trailing", 1},
        {"PNG whose header promises more rows than its data holds", tallerThanItsData, 1},
        {"PNG with its image data split by another chunk", fixtures::pngFromChunks(split), 1},
        {"PNG signature only", png.left(8), 1},
        {"GIF", QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14), 0},
        {"text named like a photo", QByteArray("just some text\n"), 0},
        {"empty file", QByteArray(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString path = dir.write(QStringLiteral("photo.jpg"), c.bytes);
        EXPECT_EQ(optimize(path), c.exitCode);
        // Whatever the exit code, the file must keep its exact bytes.
        EXPECT_EQ(testsupport::readFile(path), c.bytes);
        EXPECT_EQ(folderEntries(dir.path()), QStringList {QStringLiteral("photo.jpg")});
    }

    // A link, and a file with a second name, are left alone: replacing them would cut the names apart.
    TempDir dir;
    const QString target = dir.write(QStringLiteral("target.jpg"), jpeg);
    const QString link = dir.file(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(target, link));
    // A symbolic link is refused with exit code 1.
    EXPECT_EQ(optimize(link), 1);
    // A hard link gives target.jpg a second name, after which the target itself is refused too.
    ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                  QFile::encodeName(dir.file(QStringLiteral("second.jpg"))).constData()),
        0);
    EXPECT_EQ(optimize(target), 1);
    EXPECT_EQ(testsupport::readFile(target), jpeg);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Three entries: target, symbolic link and hard link, with no temporary file.
    EXPECT_EQ(folderEntries(dir.path()).size(), 3);
}

TEST(Optimizer, RefusesAWrongCommandLineWithoutTouchingTheFile)
{
    TempDir dir;
    const QByteArray jpeg = fixtures::makeJpeg({});
    const QString path = dir.write(QStringLiteral("photo.jpg"), jpeg);
    // Each list must be rejected with exit code 2. They cover: no arguments, a missing -i, counts
    // of 0, 1001, -5 and a word, a missing path, and an unknown option.
    const QList<QStringList> wrong = {
        {},
        {path},
        {QStringLiteral("-i"), QStringLiteral("0"), path},
        {QStringLiteral("-i"), QStringLiteral("ten"), path},
        {QStringLiteral("-i"), QStringLiteral("1001"), path},
        {QStringLiteral("-i"), QStringLiteral("-5"), path},
        {QStringLiteral("-i"), QStringLiteral("5")},
        {QStringLiteral("-i"), QStringLiteral("5"), QStringLiteral("--strip-everything"), path},
    };
    for (const QStringList &arguments : wrong) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_EQ(runWith(arguments), 2);
        EXPECT_EQ(testsupport::readFile(path), jpeg);
    }
}

TEST(Optimizer, EndsAtOnceWhenTerminatedLeavingTheFileAndNoTemporaryFile)
{
    TempDir dir;
    // A 1200 by 900 RGB image stored uncompressed holds about 3.24 MB of samples, enough to keep a
    // thousand passes busy.
    const QByteArray png = pngOf(fixtures::photoLike(1200, 900, 3), "[compression=0]");
    const QString path = dir.write(QStringLiteral("big.png"), png);
    QProcess process;
    // A thousand passes keep it busy far longer than the test waits; it is terminated once it has
    // read the photo, that is, once it is at work with its termination handler in place.
    process.start(fixtures::optimizerProgram(),
        QStringList {QStringLiteral("-i"), QStringLiteral("1000")} + keepOptions + QStringList {path});
    ASSERT_TRUE(process.waitForStarted());
    // Polls until the read counter reaches the file's size or the process ends. The check below
    // then rules out the case where it ended on its own.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return process.state() != QProcess::Running || bytesReadBy(process.processId()) >= png.size();
    }));
    ASSERT_EQ(process.state(), QProcess::Running);
    QElapsedTimer timer;
    timer.start();
    // QProcess::terminate sends SIGTERM on Unix.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    // The program must end within 2 seconds of the signal. The 5-second wait above only keeps a
    // slow exit from hanging the test.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_EQ(testsupport::readFile(path), png);
    // The source is untouched and the folder holds no temporary file.
    EXPECT_EQ(folderEntries(dir.path()), QStringList {QStringLiteral("big.png")});
}
