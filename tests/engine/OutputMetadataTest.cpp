// The metadata of rendered outputs, as an independent reader (exiftool) sees it, for the metadata
// settings and the steps that make a photo be rendered anew.

#include "engine/KVImageProcessingOperation.h"
#include "engine/KVOptimizerRunner.h"
#include "platform/OperationQueue.h"

#include "BatchSettingsFixture.h"
#include "support/EncodedFixtures.h"
#include "support/ExtendedXmpFixtures.h"
#include "support/MetadataFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using batchfixture::settingsWith;
using batchfixture::Switches;
using batchfixture::watermark;
using OutputType = KVFormatSettings::KVOutputType;

namespace {

// Groups the probed tags by the bit of metadataKept that decides whether they survive.
enum class Kind {
    gps,
    camera,
    copyright,
    other, // kept unless every kind is removed
    comment, // kept only while metadata keeps every kind
};

// One exiftool tag name, in group:name form, together with the kind that decides whether it should
// be present.
struct Probe
{
    const char *tag;
    Kind kind;
};

// Every property of the fixture that tells its kind apart, in each block that holds it.
const Probe probes[] = {
    {"GPS:GPSLatitude", Kind::gps},
    {"XMP-exif:GPSLatitude", Kind::gps},
    {"IFD0:Make", Kind::camera},
    {"IFD0:CameraSerialNumber", Kind::camera},
    {"ExifIFD:FNumber", Kind::camera},
    {"XMP-tiff:Make", Kind::camera},
    {"XMP-exif:FNumber", Kind::camera},
    {"XMP-exifEX:LensModel", Kind::camera},
    {"XMP-aux:SerialNumber", Kind::camera},
    {"IFD0:Copyright", Kind::copyright},
    {"IPTC:CopyrightNotice", Kind::copyright},
    {"IPTC:By-line", Kind::copyright},
    {"IPTC:By-lineTitle", Kind::copyright},
    {"IPTC:Credit", Kind::copyright},
    {"XMP-dc:Rights", Kind::copyright},
    {"XMP-dc:Creator", Kind::copyright},
    {"XMP-photoshop:Credit", Kind::copyright},
    {"XMP-photoshop:AuthorsPosition", Kind::copyright},
    {"XMP-xmpRights:Marked", Kind::copyright},
    {"XMP-iptcCore:CreatorWorkEmail", Kind::copyright},
    {"XMP-xmp:CreatorTool", Kind::copyright},
    {"XMP-dc:Description", Kind::other},
    {"XMP-dc:Subject", Kind::other},
    {"XMP-photoshop:City", Kind::other},
    {"File:Comment", Kind::comment},
};

bool keeps(qint64 kept, Kind kind)
{
    switch (kind) {
    case Kind::gps:
        return kept & 1;
    case Kind::camera:
        return kept & 2;
    case Kind::copyright:
        return kept & 4;
    case Kind::other:
        return kept != 0;
    case Kind::comment:
        return kept == 7;
    }
    return false;
}

// The name doubles as the source file's base name, and each output's exiftool tags are looked up
// by it afterwards.
struct Row
{
    const char *name;
    Switches switches;
};

// Renders each source with its row's settings into `outputFolder`.
void render(const QStringList &sources, const QList<Row> &rows, const QString &outputFolder)
{
    // Three operations run at once. Each photo gets its own reservations object and the position i
    // + 1, and both outcome callbacks are ignored because the test reads the files instead.
    platform::OperationQueue queue(3);
    const auto ignore = [](const KVPhotoOutcome &) {};
    // sources and rows are indexed together, so sources must hold at least one path per row.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        queue.addOperation(std::make_shared<KVImageProcessingOperation>(sources[i], i + 1, outputFolder,
            settingsWith(rows[i].switches), std::make_shared<KVOutputReservations>(), ignore, ignore));
    }
    // Blocks until every operation has finished, so all outputs exist before the caller lists the
    // folder.
    queue.waitUntilAllOperationsAreFinished();
}

} // namespace

// The photo carries tags of every kind. Each row renders a copy of it with one metadata setting
// and expects exactly the tags of the kinds kept.
TEST(OutputMetadata, EachBlockKeepsTheChosenKindsAndTheCommentStaysWhileNothingIsRemoved)
{
    testsupport::TempDir dir;
    const QString photo = testsupport::writeJpegWithEveryKindOfMetadata(dir.file("photo.jpg"));
    ASSERT_FALSE(photo.isEmpty());
    // The first three rows leave metadataKept unset and instead resize, watermark or change the
    // format. This forces a fresh render while every kind is kept.
    const QList<Row> rows = {
        {"off-resized", {.resizeWidth = 24}},
        {"off-marked", {.watermarks = {watermark(KVWatermarkType::text, "Mark")}}},
        {"off-png", {.format = OutputType::PNG}},
        {"all-kinds", {.metadataKept = 7}},
        {"camera-copyright", {.metadataKept = 6}},
        {"camera-copyright-tiff", {.format = OutputType::TIFF, .metadataKept = 6}},
        {"camera-copyright-png", {.format = OutputType::PNG, .metadataKept = 6}},
        {"gps-copyright", {.metadataKept = 5}},
        {"copyright-resized", {.metadataKept = 4, .resizeWidth = 24}},
        {"gps-camera", {.metadataKept = 3}},
        {"camera", {.metadataKept = 2}},
        {"gps", {.metadataKept = 1}},
        {"none", {.metadataKept = 0}},
    };
    QStringList sources;
    for (const Row &row : rows) {
        sources << dir.file(QString("sources/%1.jpg").arg(row.name));
        // Creating the folder on each pass is harmless; mkpath succeeds when it already exists.
        ASSERT_TRUE(QDir().mkpath(dir.file("sources")));
        ASSERT_TRUE(QFile::copy(photo, sources.last()));
    }
    const QString output = dir.file("out");
    ASSERT_TRUE(QDir().mkpath(output));
    render(sources, rows, output);

    QStringList outputs;
    for (const QString &name : QDir(output).entryList(QDir::Files))
        outputs << QDir(output).filePath(name);
    // One output file per row; a missing or extra file would break the lookups by name below.
    ASSERT_EQ(outputs.size(), rows.size());
    const QMap<QString, testsupport::ExiftoolTags> read = testsupport::readWithExiftool(outputs);
    for (const Row &row : rows) {
        // An unset setting counts as keeping every kind, 7, and an unset format as JPEG.
        const qint64 kept = row.switches.metadataKept.value_or(7);
        const OutputType type = row.switches.format.value_or(OutputType::JPEG);
        const testsupport::ExiftoolTags tags = read.value(row.name);
        ASSERT_FALSE(tags.empty()) << row.name;
        for (const Probe &probe : probes) {
            const std::string tag = probe.tag;
            // PNG holds no IPTC; the comment is a JPEG marker.
            const bool blockWritten = (tag.rfind("IPTC:", 0) != 0 || type != OutputType::PNG)
                && (probe.kind != Kind::comment || type == OutputType::JPEG);
            // Each probed tag must appear exactly once when expected and be absent otherwise.
            EXPECT_EQ(tags.count(tag) == 1, blockWritten && keeps(kept, probe.kind))
                << row.name << ": " << tag;
        }
    }
    // The author's name as Windows writes it goes with copyright; copyright alone keeps only the
    // text entries of the first directory, and this one is stored as bytes.
    for (const Row &row : rows) {
        const qint64 kept = row.switches.metadataKept.value_or(7);
        EXPECT_EQ(read.value(row.name).count("IFD0:XPAuthor") == 1, keeps(kept, Kind::copyright) && kept != 4)
            << row.name;
    }
    // Beyond presence, the values of the JPEG comment and the IPTC by-line must survive a resize
    // unchanged.
    EXPECT_EQ(read.value("off-resized").at("File:Comment"), testsupport::fixture::comment);
    EXPECT_EQ(read.value("copyright-resized").at("IPTC:By-line"), testsupport::fixture::iptcByline);
}

// XMP larger than one JPEG marker, read from a JPEG's extension or from one PNG or TIFF packet,
// reaches every output whole and names no extension that is not written; it follows the kinds
// kept like any XMP. Every comment of a JPEG is kept, in order, with every kind.
TEST(OutputMetadata, XmpLargerThanOneJpegMarkerReachesEveryOutputWhole)
{
    namespace xmp = testsupport::largeXmp;
    testsupport::TempDir dir;
    const QList<QByteArray> comments = {"First comment", "Second comment"};
    // The JPEG source splits its XMP over an extension and carries two comments; the PNG and TIFF
    // sources hold one large packet each. An empty path means the fixture could not be written.
    const QMap<QString, QString> sources = {
        {"jpg", xmp::writeJpegWithExtendedXmp(dir.file("editor.jpg"), comments)},
        {"png", xmp::writeWithLargeXmp(dir.file("large.png"))},
        {"tif", xmp::writeWithLargeXmp(dir.file("large.tif"))},
    };
    for (const QString &source : sources)
        ASSERT_FALSE(source.isEmpty());
    struct XmpRow
    {
        const char *name;
        const char *source;
        Switches switches;
    };
    const XmpRow rows[] = {
        {"jpeg-resized", "jpg", {.resizeWidth = 24}},
        {"jpeg-resized-optimised", "jpg", {.optimize = true, .resizeWidth = 24}},
        {"jpeg-every-kind", "jpg", {.metadataKept = 7, .resizeWidth = 24}},
        {"jpeg-to-png", "jpg", {.format = OutputType::PNG}},
        {"jpeg-to-tiff", "jpg", {.format = OutputType::TIFF}},
        {"jpeg-without-copyright", "jpg", {.metadataKept = 3, .resizeWidth = 24}},
        {"jpeg-to-png-without-copyright", "jpg", {.format = OutputType::PNG, .metadataKept = 3}},
        {"png-to-jpeg", "png", {.format = OutputType::JPEG}},
        {"tiff-to-jpeg", "tif", {.format = OutputType::JPEG}},
        {"png-to-jpeg-without-copyright", "png", {.format = OutputType::JPEG, .metadataKept = 3}},
    };
    QStringList copies;
    QList<Row> renderRows;
    ASSERT_TRUE(QDir().mkpath(dir.file("sources")));
    for (const XmpRow &row : rows) {
        // Each copy keeps its source's extension and takes the row's name, which becomes the
        // output's base name.
        copies << dir.file(QString("sources/%1.%2").arg(row.name, row.source));
        ASSERT_TRUE(QFile::copy(sources.value(row.source), copies.last()));
        renderRows.append({row.name, row.switches});
    }
    const QString output = dir.file("out");
    ASSERT_TRUE(QDir().mkpath(output));
    // The optimiser program is overridden only for this render and reset afterwards, so the
    // override does not outlive the test.
    KVOptimizerRunner::setExecutablePathForTesting(fixtures::optimizerProgram());
    render(copies, renderRows, output);
    KVOptimizerRunner::setExecutablePathForTesting(std::nullopt);

    QMap<QString, QString> outputs;
    // Outputs are keyed by base name without suffix, so a row finds its file whatever format it
    // was written in.
    for (const QFileInfo &file : QDir(output).entryInfoList(QDir::Files))
        outputs.insert(file.completeBaseName(), file.filePath());
    ASSERT_EQ(outputs.size(), std::size(rows));
    const QMap<QString, testsupport::ExiftoolTags> read =
        testsupport::readWithExiftool(outputs.values(), {"-XMP:all", "-ExifTool:Warning"});
    for (const XmpRow &row : rows) {
        SCOPED_TRACE(row.name);
        const testsupport::ExiftoolTags tags = read.value(row.name);
        const bool keepsCopyright = row.switches.metadataKept.value_or(7) & 4;
        // Only JPEG versus not JPEG matters below; every PNG or TIFF source has an explicit
        // format, so the TIFF fallback only separates non-JPEG sources.
        const OutputType type =
            row.switches.format.value_or(QString(row.source) == "jpg" ? OutputType::JPEG : OutputType::TIFF);
        // An absent tag reads as an empty array, so an expected absence is written as a comparison
        // with "".
        const auto value = [&tags](const char *tag) {
            return tags.count(tag) ? QByteArray::fromStdString(tags.at(tag)) : QByteArray();
        };
        // EXPECT_TRUE with only the size in the message keeps a failure from printing the whole
        // description of about 100 KB.
        EXPECT_TRUE(value("XMP-dc:Description") == xmp::description())
            << "a description of " << value("XMP-dc:Description").size() << " bytes";
        EXPECT_EQ(value("XMP-photoshop:City"), xmp::city);
        EXPECT_EQ(value("XMP-dc:Rights"), keepsCopyright ? xmp::rights : "");
        EXPECT_EQ(value("ExifTool:Warning"), "");

        const QByteArray written = testsupport::readFile(outputs.value(row.name));
        const QByteArray guid = xmp::namedGuid(written);
        // PNG and TIFF hold the packet whole, so they must not announce an extension, and the
        // marker checks below do not apply.
        if (type != OutputType::JPEG) {
            EXPECT_EQ(value("XMP-xmpNote:HasExtendedXMP"), "");
            continue;
        }
        // Comments come back only from a JPEG source with every kind kept, and then both, in their
        // order.
        EXPECT_EQ(xmp::comments(written),
            row.switches.metadataKept.value_or(7) == 7 && QString(row.source) == "jpg" ? comments
                                                                                       : QList<QByteArray>());
        EXPECT_FALSE(guid.isEmpty()) << "a description of 100 KB does not fit one marker";
        // Gives no value when the extension parts named by the GUID are missing or incomplete in
        // the written file.
        const std::optional<QByteArray> extension = xmp::assembledExtension(written, guid);
        EXPECT_TRUE(extension) << "the main packet names an extension that is not written";
        if (extension) {
            // The assembled extension must carry the same GUID that the main packet names.
            EXPECT_EQ(xmp::guidOf(*extension), guid);
        }
    }
}
