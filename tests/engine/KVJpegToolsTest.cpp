/*
 * Checks the JPEG quality estimator and the in-place recompressor in KVJpegTools against files
 * from two encoders: the project's platform::jpeg::Encoder, driven row by row by writeJpeg, and
 * libvips' jpegsave through writeJpegWithVips. Each test writes its inputs into a TempDir, calls
 * estimateJpegQuality or recompressJpeg on a path, and inspects the result, the bytes left on disk
 * or the segments parsed by testsupport helpers. The estimate must give back the exact quality for
 * 1 to 100, and 0 for anything unreadable. Recompression must return 0 on success and 1 on
 * failure, rewrite the source only on success, and leave no temporary file behind.
 */
#include "engine/KVJpegTools.h"
#include "platform/VipsRuntime.h"

#include "support/JpegSegments.h"
#include "support/TestSupport.h"

#include <vips/vips8>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using platform::jpeg::ColorModel;
using platform::jpeg::Marker;
using testsupport::TempDir;

namespace {

// A smooth gradient with some detail, `components` 8-bit samples per pixel.
std::vector<unsigned char> gradient(int width, int height, int components)
{
    // The size is computed in int before widening to size_t, so width*height*components must fit
    // in int; the sizes used here are at most 64 by 64.
    std::vector<unsigned char> pixels(size_t(width * height * components));
    // Each sample mixes a linear ramp with x XOR y, so neighbouring blocks differ. For example
    // x=1, y=2, c=1 gives 7+6+40+3 = 56, and the & 0xFF wraps larger sums into 0..255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                pixels[size_t((y * width + x) * components + c)] =
                    uchar((x * 7 + y * 3 + c * 40 + (x ^ y)) & 0xFF);
    return pixels;
}

// Writes a JPEG with the encoder under test; false when it fails.
bool writeJpeg(
    const QString &path, ColorModel model, int quality, const QList<Marker> &markers = {}, int size = 48)
{
    const int components = platform::jpeg::componentCount(model);
    const std::vector<unsigned char> pixels = gradient(size, size, components);
    // QFile::encodeName gives the path in the file system's 8-bit encoding, so fopen accepts names
    // with non-ASCII characters.
    std::FILE *stream = std::fopen(QFile::encodeName(path).constData(), "wb");
    // A failed open returns false before the encoder is touched, so there is no stream to close.
    if (!stream)
        return false;
    platform::jpeg::EncoderSettings settings;
    settings.width = size;
    settings.height = size;
    settings.model = model;
    settings.quality = quality;
    settings.markers = markers;
    platform::jpeg::Encoder encoder;
    // start must succeed before any rows are written; each later step runs only while ok is still
    // true, so the first failure stops the writing.
    bool ok = encoder.start(stream, settings);
    for (int y = 0; ok && y < size; ++y) {
        // Rows are tightly packed, so row y begins y*size*components bytes in. writeRows takes an
        // array of row pointers and is fed one row at a time.
        const unsigned char *row = pixels.data() + size_t(y * size * components);
        ok = encoder.writeRows(&row, 1);
    }
    ok = ok && encoder.finish();
    // The stream is closed even after a failed encode; either a close error or an encoder failure
    // gives false.
    return std::fclose(stream) == 0 && ok;
}

// Writes a JPEG with libvips' own saver, an encoder independent of ours.
void writeJpegWithVips(const QString &path, bool colour, int quality)
{
    // A fatal assertion in a void helper returns only from the helper, but the test is still
    // marked as failed.
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    // xyz makes an image of each pixel's coordinates; band 0 is the x ramp, cast to 8-bit to give
    // a one-band grey picture 40 pixels square.
    vips::VImage image = vips::VImage::xyz(40, 40).extract_band(0).cast(VIPS_FORMAT_UCHAR);
    // For colour, three bands are joined (the ramp, its inverse and a scaled copy) and tagged as
    // sRGB, so the saver treats the picture as colour.
    if (colour)
        image = vips::VImage::bandjoin({image, image.invert(), image.linear(0.5, 30).cast(VIPS_FORMAT_UCHAR)})
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // Q is the saver's quality setting, on the same 1..100 scale the estimator must give back.
    image.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", quality));
}

} // namespace

// Each table is checked at its first four and its last three entries. Across indices 0 to 100, no
// entry may be greater than the one before it.
TEST(KVJpegTools, QualityTablesHoldThePublishedEntries)
{
    struct Case
    {
        const KVJpegTools::QualityTables &tables;
        // Expected values at indices 0..3 (First) and 98..100 (Last), for the hash and sums
        // arrays.
        std::array<int, 4> hashFirst;
        std::array<int, 3> hashLast;
        std::array<int, 4> sumsFirst;
        std::array<int, 3> sumsLast;
    };
    const Case cases[] = {
        {KVJpegTools::colourQualityTables(), {1020, 1015, 932, 848}, {6, 4, 0}, {32640, 32635, 32266, 31495},
            {201, 128, 0}},
        {KVJpegTools::greyQualityTables(), {510, 505, 422, 380}, {3, 2, 0}, {16320, 16315, 15946, 15277},
            {86, 64, 0}},
    };
    for (const Case &c : cases) {
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(c.tables.hash[i], c.hashFirst[i]) << i;
            EXPECT_EQ(c.tables.sums[i], c.sumsFirst[i]) << i;
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(c.tables.hash[98 + i], c.hashLast[i]) << i;
            EXPECT_EQ(c.tables.sums[98 + i], c.sumsLast[i]) << i;
        }
        // Each entry must be no greater than its predecessor, so both arrays fall or stay level
        // from index 0 to index 100.
        for (size_t i = 1; i < 101; ++i) {
            EXPECT_LE(c.tables.hash[i], c.tables.hash[i - 1]) << i;
            EXPECT_LE(c.tables.sums[i], c.tables.sums[i - 1]) << i;
        }
    }
}

// Round trip for colour and grey alike. Files from libvips at common qualities, and from the
// project's encoder at every quality 1 to 100, must each estimate to exactly the quality they were
// written with.
TEST(KVJpegTools, EstimateGivesBackTheQualityOfEveryColourAndGreyFile)
{
    TempDir dir;
    for (bool colour : {true, false}) {
        for (int quality : {10, 25, 50, 75, 80, 85, 90, 95, 100}) {
            const QString path = dir.file(QStringLiteral("vips-%1-%2.jpg").arg(colour).arg(quality));
            writeJpegWithVips(path, colour, quality);
            EXPECT_EQ(KVJpegTools::estimateJpegQuality(path), quality) << "vips colour " << colour;
        }
        for (int quality = 1; quality <= 100; ++quality) {
            const QString path = dir.file(QStringLiteral("ours-%1-%2.jpg").arg(colour).arg(quality));
            // 16 by 16 pixels keeps the hundred files per model small. Writing must succeed, or
            // the estimate check would read a missing file.
            ASSERT_TRUE(writeJpeg(path, colour ? ColorModel::rgb : ColorModel::grey, quality, {}, 16));
            EXPECT_EQ(KVJpegTools::estimateJpegQuality(path), quality) << "colour " << colour;
        }
    }
}

// Each kind of unreadable input yields 0 rather than an error: a path with no file, an empty file,
// plain text, a short byte string and a real JPEG cut after 20 bytes.
TEST(KVJpegTools, EstimateIsZeroForWhatIsNotAJpeg)
{
    TempDir dir;
    // A valid file is written first, so that a truncated copy of real JPEG bytes can be taken from
    // it.
    ASSERT_TRUE(writeJpeg(dir.file("whole.jpg"), ColorModel::rgb, 70));
    const QByteArray whole = testsupport::readFile(dir.file("whole.jpg"));
    const QString paths[] = {
        dir.file("missing.jpg"),
        dir.write("empty.jpg", QByteArray()),
        dir.write("text.jpg", "just some words, no image"),
        dir.write("png.jpg", QByteArray::fromHex("89504E470D0A1A0A0000000D49484452")),
        dir.write("cut.jpg", whole.left(20)),
    };
    for (const QString &path : paths)
        EXPECT_EQ(KVJpegTools::estimateJpegQuality(path), 0) << path.toStdString();
}

TEST(KVJpegTools, RecompressKeepsTheFourCarriedMarkersAndDropsTheOthers)
{
    TempDir dir;
    const QString path = dir.file("marked.jpg");
    // Six segments go in: two APP1, one APP2, one APP14, one APP13 and one COM. The explicit sizes
    // keep the embedded NULs in the payloads. The long APP1 payload totals 35+32+8+65400 = 65475
    // bytes.
    const QList<Marker> markers = {
        {JPEG_APP0 + 1, QByteArray("Exif\0\0MM\0*fake-exif", 20)},
        // A chunk of extended XMP as long as one may be.
        {JPEG_APP0 + 1,
            QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) + QByteArray(32, 'F')
                + QByteArray("\0\x01\0\0\0\0\0\0", 8) + QByteArray(65400, 'x')},
        {JPEG_APP0 + 2, QByteArray("ICC_PROFILE\0\x01\x01profile-bytes", 27)},
        {JPEG_APP0 + 14, QByteArray("Adobe\0\x64\0\0\0\0\x01", 12)},
        {JPEG_APP0 + 13, QByteArray("Photoshop 3.0\0iptc-bytes", 24)},
        {JPEG_COM, QByteArray("a comment")},
    };
    // The source is written at quality 95, so a later estimate of 60 can only come from the
    // recompressed data.
    ASSERT_TRUE(writeJpeg(path, ColorModel::rgb, 95, markers));
    // Confirms that the encoder really wrote the APP14 segment (0xEE), so its absence afterwards
    // shows that recompression dropped it.
    ASSERT_TRUE(testsupport::jpegSegmentCodes(testsupport::readFile(path)).contains(0xEE));

    const QString temporary = dir.file("marked_tmp.bak");
    // The caller supplies the temporary path; 0 means success, and the temporary file must be gone
    // afterwards.
    ASSERT_EQ(KVJpegTools::recompressJpeg(path, temporary, 60), 0);
    EXPECT_FALSE(QFile::exists(temporary));

    const QByteArray output = testsupport::readFile(path);
    QList<Marker> carried;
    for (const testsupport::JpegSegment &segment : testsupport::jpegSegments(output)) {
        // Collects every APPn except APP0, plus COM, that is codes 0xE1..0xEF and 0xFE, in file
        // order.
        if ((segment.code >= 0xE1 && segment.code <= 0xEF) || segment.code == 0xFE)
            carried.append({segment.code, segment.payload});
    }
    ASSERT_EQ(carried.size(), 5);
    const int expectedOrder[] = {JPEG_APP0 + 1, JPEG_APP0 + 1, JPEG_APP0 + 2, JPEG_APP0 + 13, JPEG_COM};
    // Maps each carried segment back to its input. Index 3, the APP14 segment, is skipped, so the
    // APP13 segment comes fourth.
    const qsizetype sourceIndex[] = {0, 1, 2, 4, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(carried[i].code, expectedOrder[i]);
        EXPECT_EQ(carried[i].data, markers[sourceIndex[i]].data);
    }
    // The rewritten file must estimate at the new quality, not at the source's 95.
    EXPECT_EQ(KVJpegTools::estimateJpegQuality(path), 60);
}

// For both colour and grey, the output must use a baseline sequential frame (SOF0, 0xC0) and none
// of 0xC1..0xC3, and its Huffman tables must be optimised.
TEST(KVJpegTools, RecompressWritesBaselineWithOptimisedHuffmanTables)
{
    TempDir dir;
    for (ColorModel model : {ColorModel::rgb, ColorModel::grey}) {
        // Both models reuse one path; each pass writes a fresh source there before recompressing.
        const QString path = dir.file("photo.jpg");
        ASSERT_TRUE(writeJpeg(path, model, 90, {}, 64));
        ASSERT_EQ(KVJpegTools::recompressJpeg(path, dir.file("photo_tmp.bak"), 80), 0);
        const QByteArray output = testsupport::readFile(path);
        const QList<int> codes = testsupport::jpegSegmentCodes(output);
        EXPECT_TRUE(codes.contains(0xC0)); // baseline frame
        for (int code : {0xC1, 0xC2, 0xC3})
            EXPECT_FALSE(codes.contains(code));
        // The standard AC luminance table codes all 162 symbols; an optimised one only those used.
        bool sawAcLuminance = false;
        for (const auto &[table, symbols] : testsupport::jpegHuffmanSymbolCounts(output)) {
            // The Tc/Th byte 0x10 is class 1 (AC) with destination 0, the table that normally
            // holds AC luminance.
            if (table == 0x10) {
                sawAcLuminance = true;
                EXPECT_LT(symbols, 162);
            }
        }
        // Guards against a parse that finds no such table, which would let the inner check pass
        // without ever running.
        EXPECT_TRUE(sawAcLuminance);
        EXPECT_EQ(KVJpegTools::estimateJpegQuality(path), 80);
    }
}

// Every failure must return 1, leave the source byte for byte as it was, and leave no temporary
// file.
TEST(KVJpegTools, RecompressOfSomethingElseFailsAndTouchesNothing)
{
    TempDir dir;
    ASSERT_TRUE(writeJpeg(dir.file("whole.jpg"), ColorModel::rgb, 70));
    const QByteArray whole = testsupport::readFile(dir.file("whole.jpg"));
    // Not an image; cut inside the headers; cut inside the scan (decodes with filler rows).
    const QByteArray texts[] = {QByteArray("not an image"), whole.left(300), whole.left(whole.size() - 40)};
    for (const QByteArray &bytes : texts) {
        const QString path = dir.write("bad.jpg", bytes);
        const QString temporary = dir.file("bad_tmp.bak");
        // The file cut inside the scan must be refused even though it decodes, so partial data
        // never replaces the source.
        EXPECT_EQ(KVJpegTools::recompressJpeg(path, temporary, 80), 1);
        EXPECT_EQ(testsupport::readFile(path), bytes);
        EXPECT_FALSE(QFile::exists(temporary));
    }
    // A missing source also returns 1, and no temporary file appears for it.
    EXPECT_EQ(KVJpegTools::recompressJpeg(dir.file("missing.jpg"), dir.file("missing_tmp.bak"), 80), 1);
    EXPECT_FALSE(QFile::exists(dir.file("missing_tmp.bak")));
    // A temporary file that cannot be created leaves the source as it was.
    const QByteArray before = testsupport::readFile(dir.file("whole.jpg"));
    // The temporary path lies in folders that do not exist, so writing it fails and the source is
    // left alone.
    EXPECT_EQ(KVJpegTools::recompressJpeg(dir.file("whole.jpg"), dir.file("no/such/folder/tmp.bak"), 80), 1);
    EXPECT_EQ(testsupport::readFile(dir.file("whole.jpg")), before);
}
