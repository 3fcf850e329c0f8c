// The metadata of rendered outputs, as an independent reader (exiftool) sees it, for the metadata
// settings and the steps that make a photo be rendered anew.

#include "engine/KVImageProcessingOperation.h"
#include "platform/OperationQueue.h"

#include "BatchSettingsFixture.h"
#include "support/MetadataFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using batchfixture::settingsWith;
using batchfixture::Switches;
using batchfixture::watermark;
using OutputType = KVFormatSettings::KVOutputType;

namespace {

enum class Kind {
    gps,
    camera,
    copyright,
    other, // kept unless every kind is removed
    comment, // kept only while metadata keeps every kind
};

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

struct Row
{
    const char *name;
    Switches switches;
};

// Renders each source with its row's settings into `outputFolder`.
void render(const QStringList &sources, const QList<Row> &rows, const QString &outputFolder)
{
    platform::OperationQueue queue(3);
    const auto ignore = [](const KVPhotoOutcome &) {};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        queue.addOperation(std::make_shared<KVImageProcessingOperation>(sources[i], i + 1, outputFolder,
            settingsWith(rows[i].switches), std::make_shared<KVOutputReservations>(), ignore, ignore));
    }
    queue.waitUntilAllOperationsAreFinished();
}

} // namespace

TEST(OutputMetadata, EachBlockKeepsTheChosenKindsAndTheCommentStaysWhileNothingIsRemoved)
{
    testsupport::TempDir dir;
    const QString photo = testsupport::writeJpegWithEveryKindOfMetadata(dir.file("photo.jpg"));
    ASSERT_FALSE(photo.isEmpty());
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
        ASSERT_TRUE(QDir().mkpath(dir.file("sources")));
        ASSERT_TRUE(QFile::copy(photo, sources.last()));
    }
    const QString output = dir.file("out");
    ASSERT_TRUE(QDir().mkpath(output));
    render(sources, rows, output);

    QStringList outputs;
    for (const QString &name : QDir(output).entryList(QDir::Files))
        outputs << QDir(output).filePath(name);
    ASSERT_EQ(outputs.size(), rows.size());
    const QMap<QString, testsupport::ExiftoolTags> read = testsupport::readWithExiftool(outputs);
    for (const Row &row : rows) {
        const qint64 kept = row.switches.metadataKept.value_or(7);
        const OutputType type = row.switches.format.value_or(OutputType::JPEG);
        const testsupport::ExiftoolTags tags = read.value(row.name);
        ASSERT_FALSE(tags.empty()) << row.name;
        for (const Probe &probe : probes) {
            const std::string tag = probe.tag;
            // PNG holds no IPTC; the comment is a JPEG marker.
            const bool blockWritten = (tag.rfind("IPTC:", 0) != 0 || type != OutputType::PNG)
                && (probe.kind != Kind::comment || type == OutputType::JPEG);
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
    EXPECT_EQ(read.value("off-resized").at("File:Comment"), testsupport::fixture::comment);
    EXPECT_EQ(read.value("copyright-resized").at("IPTC:By-line"), testsupport::fixture::iptcByline);
}
