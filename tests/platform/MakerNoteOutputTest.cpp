// Maker notes that are directories of their own, carried into JPEG, TIFF and PNG output and read
// back by an independent reader (exiftool, which scripts/setup installs).

#include "platform/ImageDestination.h"
#include "platform/ImageProperties.h"
#include "platform/VipsRuntime.h"

#include "support/MetadataFixtures.h"
#include "support/TestSupport.h"

#include <vips/vips8>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

using platform::BitmapFileType;
using platform::ImageProperties;
using testsupport::readWithExiftool;
using testsupport::TempDir;

namespace {

using Tags = testsupport::ExiftoolTags;

// ---- A small TIFF writer for hand-made EXIF blocks and maker notes ----

QByteArray number(qint64 value, int bytes, bool bigEndian)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[bigEndian ? bytes - 1 - i : i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

struct Tag
{
    quint16 tag;
    quint16 type; // 2 ASCII, 3 SHORT, 4 LONG, 7 UNDEFINED, 9 SLONG, 10 SRATIONAL
    qint64 count;
    QByteArray value; // as stored; 4 bytes or fewer stay in the entry
};

// A directory at `at` (counted from where the offsets count from), its longer values after it.
QByteArray directory(const QList<Tag> &tags, qint64 at, bool bigEndian)
{
    QByteArray table = number(tags.size(), 2, bigEndian);
    QByteArray values;
    const qint64 valuesAt = at + 2 + 12 * tags.size() + 4;
    for (const Tag &tag : tags) {
        table +=
            number(tag.tag, 2, bigEndian) + number(tag.type, 2, bigEndian) + number(tag.count, 4, bigEndian);
        if (tag.value.size() <= 4) {
            table += tag.value.leftJustified(4, '\0');
        } else {
            table += number(valuesAt + values.size(), 4, bigEndian);
            values += tag.value;
            if (values.size() % 2)
                values += '\0';
        }
    }
    return table + number(0, 4, bigEndian) + values;
}

QByteArray text(const char *value)
{
    return QByteArray(value, qsizetype(strlen(value)) + 1);
}

// Numbers of `bytes` bytes each, one after the other.
QByteArray numbers(std::initializer_list<qint64> values, int bytes, bool bigEndian)
{
    QByteArray out;
    for (qint64 value : values)
        out += number(value, bytes, bigEndian);
    return out;
}

// ---- The notes ----

enum class Damage {
    none,
    scanDirectoryPastEnd, // the note's declared length stops before its scan directory
    valuesPastEnd, // ... before its bit depth and its scan directory
    scanPointerIntoText, // the scan directory's pointer lands on a text, not on a directory
};

struct Note
{
    QByteArray bytes;
    qint64 declaredLength;
};

// A Nikon note with its own TIFF header: the offsets count from that header. The scan directory
// and the bit depth come last, as cameras write them.
Note nikonNote(bool bigEndian, Damage damage)
{
    const QByteArray header = QByteArray("Nikon\0\x02\x10\0\0", 10)
        + (bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4)) + number(8, 4, bigEndian);
    const auto mainTags = [&](qint64 scanAt) {
        return QList<Tag> {{0x0001, 7, 4, "0210"}, {0x0004, 2, 8, text("FINE   ")},
            {0x0e10, 4, 1, number(scanAt, 4, bigEndian)},
            {0x0e22, 3, 4, numbers({12, 0, 0, 0}, 2, bigEndian)}};
    };
    const qint64 scanAt = 8 + directory(mainTags(0), 8, bigEndian).size();
    const qint64 qualityAt = 8 + 2 + 12 * 4 + 4;
    const QByteArray main =
        directory(mainTags(damage == Damage::scanPointerIntoText ? qualityAt : scanAt), 8, bigEndian);
    const QByteArray scan =
        directory({{0x0002, 2, 10, text("35mm Film")}, {0x0040, 2, 6, text("Fine ")}}, scanAt, bigEndian);
    const QByteArray bytes = header + main + scan;
    const qint64 bitDepthAt = qualityAt + 8;
    qint64 declared = bytes.size();
    if (damage == Damage::scanDirectoryPastEnd)
        declared = 10 + scanAt + 2;
    if (damage == Damage::valuesPastEnd)
        declared = 10 + bitDepthAt;
    return {bytes, declared};
}

// A note of another maker whose offsets count from the note's start, after `prefix`.
Note countedFromStart(const QByteArray &prefix, const QList<Tag> &tags, bool bigEndian)
{
    const QByteArray bytes = prefix + directory(tags, prefix.size(), bigEndian);
    return {bytes, bytes.size()};
}

// The EXIF block of a camera photo: make and model, and the note (its bytes in full; its length
// as declared).
QByteArray exifBlock(const char *make, const Note &note)
{
    const auto ifd0 = [&](qint64 exifAt) {
        return QList<Tag> {{0x010f, 2, qint64(strlen(make)) + 1, text(make)}, {0x0110, 2, 7, text("Camera")},
            {0x8769, 4, 1, number(exifAt, 4, false)}};
    };
    const qint64 exifAt = 8 + directory(ifd0(0), 8, false).size();
    return QByteArray("II*\0", 4) + number(8, 4, false) + directory(ifd0(exifAt), 8, false)
        + directory({{0x9000, 7, 4, "0220"}, {0x927c, 7, note.declaredLength, note.bytes}}, exifAt, false);
}

QString writeJpegWithExif(const QString &path, const QByteArray &exif)
{
    VipsBlob *blob = vips::VImage::black(64, 48).jpegsave_buffer();
    size_t length = 0;
    const auto *data = static_cast<const char *>(vips_blob_get(blob, &length));
    const QByteArray jpeg(data, qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + exif;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + number(app1.size() + 2, 2, true) + app1;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg.left(2) + segment + jpeg.mid(2)) < 0)
        return QString();
    return path;
}

// What the tests compare: the camera model and every maker-note tag, with exiftool's warnings.
const QStringList makerNoteTags = {"-Model", "-MakerNotes:all", "-Warning"};

struct NoteCase
{
    const char *name;
    const char *make;
    Note note;
    Tags expectedMakerTags; // empty: the note is left out whole
    bool damagedInSource = false; // else only a copy of the note without what follows it is damaged
};

Tags makerTags(const Tags &tags)
{
    Tags maker = tags;
    maker.erase("IFD0:Model");
    return maker;
}

} // namespace

TEST(MakerNoteOutput, ANoteIsKeptWithEveryOffsetValidOrLeftOutWhole)
{
    platform::vipsRuntime::ensureStarted();
    const Tags nikonTags = {{"Nikon:MakerNoteVersion", "0210"}, {"Nikon:Quality", "FINE   "},
        {"Nikon:NEFBitDepth", "12 0 0 0"}, {"NikonScan:FilmType", "35mm Film"},
        {"NikonScan:MultiSample", "Fine "}};
    const QList<Tag> olympusTags = {{0x0000, 7, 4, "0100"}, {0x0200, 4, 3, numbers({0, 1, 2}, 4, false)}};
    const Tags olympusTagsRead = {{"Olympus:MakerNoteVersion", "0100"}, {"Olympus:SpecialMode", "0 1 2"}};
    const QList<NoteCase> cases = {
        {.name = "nikon",
            .make = "NIKON",
            .note = nikonNote(false, Damage::none),
            .expectedMakerTags = nikonTags},
        {.name = "nikon-big-endian",
            .make = "NIKON",
            .note = nikonNote(true, Damage::none),
            .expectedMakerTags = nikonTags},
        {.name = "nikon-scan-directory-past-end",
            .make = "NIKON",
            .note = nikonNote(false, Damage::scanDirectoryPastEnd),
            .expectedMakerTags = {}},
        {.name = "nikon-values-past-end",
            .make = "NIKON",
            .note = nikonNote(true, Damage::valuesPastEnd),
            .expectedMakerTags = {}},
        {.name = "nikon-scan-pointer-into-text",
            .make = "NIKON",
            .note = nikonNote(false, Damage::scanPointerIntoText),
            .expectedMakerTags = {},
            .damagedInSource = true},
        {.name = "fujifilm",
            .make = "FUJIFILM",
            .note = countedFromStart(QByteArray("FUJIFILM") + number(12, 4, false),
                {{0x0000, 7, 4, "0130"}, {0x1000, 2, 8, text("NORMAL ")}}, false),
            .expectedMakerTags = {{"FujiFilm:Version", "0130"}, {"FujiFilm:Quality", "NORMAL "}}},
        {.name = "olympus",
            .make = "OLYMPUS IMAGING CORP.",
            .note = countedFromStart(QByteArray("OLYMPUS\0II\x03\0", 12), olympusTags, false),
            .expectedMakerTags = olympusTagsRead},
        {.name = "om-system",
            .make = "OM Digital Solutions",
            .note = countedFromStart(QByteArray("OM SYSTEM\0\0\0II\x04\0", 16), olympusTags, false),
            .expectedMakerTags = olympusTagsRead},
        {.name = "apple",
            .make = "Apple",
            .note = countedFromStart(QByteArray("Apple iOS\0\0\x01MM", 14),
                {{0x0001, 9, 1, number(14, 4, true)}, {0x0008, 10, 3, numbers({1, 2, 3, 4, 6, 8}, 4, true)}},
                true),
            .expectedMakerTags = {{"Apple:MakerNoteVersion", "14"},
                {"Apple:AccelerationVector", "0.5 0.75 0.75"}}},
    };

    TempDir dir;
    QStringList sources;
    for (const NoteCase &c : cases)
        sources << writeJpegWithExif(
            dir.file(QStringLiteral("%1.jpg").arg(c.name)), exifBlock(c.make, c.note));
    // Notes that point past their end read cleanly in the source: only a copy of the note without
    // what follows it is damaged.
    const QMap<QString, Tags> read = readWithExiftool(sources, makerNoteTags);
    for (const NoteCase &c : cases)
        EXPECT_EQ(read.value(c.name).contains("ExifTool:Warning"), c.damagedInSource) << c.name;

    for (const auto &[type, extension] : {std::pair(BitmapFileType::JPEG, "jpg"),
             std::pair(BitmapFileType::TIFF, "tif"), std::pair(BitmapFileType::PNG, "png")}) {
        SCOPED_TRACE(extension);
        QStringList outputs;
        for (const NoteCase &c : cases) {
            const QString source = dir.file(QStringLiteral("%1.jpg").arg(c.name));
            const QString output = dir.file(QStringLiteral("out-%1/%2.%1").arg(extension, c.name));
            QDir().mkpath(QFileInfo(output).path());
            ASSERT_TRUE(
                platform::ImageDestination::write(vips::VImage::new_from_file(source.toUtf8().constData()),
                    type, ImageProperties::readFromFile(source), output));
            outputs << output;
        }
        const QMap<QString, Tags> written = readWithExiftool(outputs, makerNoteTags);
        for (const NoteCase &c : cases) {
            SCOPED_TRACE(c.name);
            const Tags tags = written.value(c.name);
            EXPECT_EQ(tags.contains("IFD0:Model") ? tags.at("IFD0:Model") : "", "Camera");
            EXPECT_EQ(makerTags(tags), c.expectedMakerTags);
        }
    }
}
