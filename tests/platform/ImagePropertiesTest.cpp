/*
 * Tests for ImageProperties. Files are written with libvips, Exiv2 and fixture helpers, and
 * readFromFile loads them into named dictionaries of entries, a top-level orientation, an XMP
 * packet and JPEG comments. The tests then check what was kept and what was left out. Output
 * blocks built by exifBlock, iptcResourceBlock and xmpForOutput are decoded back with Exiv2's own
 * parsers, so each check is made on the bytes a writer would store. The last test runs the XMP
 * paths on eight threads at once and counts any packet that comes back without its content.
 */
#include "platform/ImageProperties.h"
#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"
#include "platform/JpegXmp.h"
#include "platform/VipsRuntime.h"

#include "support/ExtendedXmpFixtures.h"
#include "support/ImageFixtures.h"
#include "support/MessageCapture.h"
#include "support/MetadataFixtures.h"
#include "support/TestSupport.h"

#include <vips/vips8>

#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using fixtures::JpegMarker;
using platform::ImageProperties;
using testsupport::TempDir;
namespace fixture = testsupport::fixture;

namespace {

// Flattens every dictionary's entries into their sourceKey, the Exiv2 key each entry was read
// from. A test can then check that whole tag families were left out, whichever dictionary they
// would have landed in.
QStringList sourceKeys(const ImageProperties &properties)
{
    QStringList keys;
    for (const ImageProperties::Dictionary &dictionary : properties.dictionaries)
        for (const ImageProperties::Entry &entry : dictionary)
            keys.append(entry.sourceKey);
    return keys;
}

// Parses a raw EXIF block, as exifBlock returns it, back into Exiv2 data. The decode result is not
// checked, so a block that does not parse gives empty or partial data, and lookups on it then
// return empty strings.
Exiv2::ExifData decodeExif(const QByteArray &block)
{
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(
        data, reinterpret_cast<const Exiv2::byte *>(block.constData()), uint32_t(block.size()));
    return data;
}

// Returns the tag's string form, or an empty QString when the key is absent. A comparison with ""
// therefore asserts that the tag was left out.
QString exifValue(const Exiv2::ExifData &data, const char *key)
{
    const auto found = data.findKey(Exiv2::ExifKey(key));
    return found == data.end() ? QString() : QString::fromStdString(found->toString());
}

} // namespace

TEST(ImageProperties, ReadsTheDictionariesOfJpegAndTiffPhotos)
{
    TempDir dir;
    // The same fixture metadata is written into both containers, so one set of expectations covers
    // JPEG and TIFF alike.
    for (const char *name : {"photo.jpg", "photo.tif"}) {
        SCOPED_TRACE(name);
        const QString path = testsupport::writePhotoWithMetadata(dir.file(name));
        ASSERT_FALSE(path.isEmpty());
        const ImageProperties properties = ImageProperties::readFromFile(path);

        // The orientation shows up twice: as the top-level field and as an integer entry in the
        // TIFF dictionary. The entry has no string form, so string() yields nullopt for it.
        EXPECT_EQ(properties.orientation, 6);
        const QString T = ImageProperties::tiffDictionary;
        EXPECT_EQ(properties.string(T, ImageProperties::tiffMake), fixture::make);
        EXPECT_EQ(properties.string(T, ImageProperties::tiffModel), fixture::model);
        EXPECT_EQ(properties.string(T, ImageProperties::tiffCopyright), fixture::copyright);
        EXPECT_EQ(properties.string(T, ImageProperties::tiffArtist), fixture::artist);
        EXPECT_EQ(properties.string(T, ImageProperties::tiffSoftware), fixture::software);
        ASSERT_NE(properties.entry(T, ImageProperties::tiffOrientation), nullptr);
        EXPECT_EQ(properties.entry(T, ImageProperties::tiffOrientation)->integer(), 6);
        EXPECT_EQ(properties.entry(T, ImageProperties::tiffOrientation)->string(), std::nullopt);

        const QString E = ImageProperties::exifDictionary;
        EXPECT_EQ(properties.string(E, "DateTimeOriginal"), "2021:06:01 11:59:58");
        EXPECT_EQ(properties.string(E, "BodySerialNumber"), fixture::serialNumber);
        EXPECT_NE(properties.entry(E, "FNumber"), nullptr);
        EXPECT_EQ(properties.string(ImageProperties::makerCanonDictionary, "OwnerName"), fixture::ownerName);
        EXPECT_EQ(properties.string(ImageProperties::gpsDictionary, "LatitudeRef"), "N");
        EXPECT_NE(properties.entry(ImageProperties::gpsDictionary, "Latitude"), nullptr);

        const QString I = ImageProperties::iptcDictionary;
        EXPECT_EQ(properties.string(I, ImageProperties::iptcCopyrightNotice), fixture::iptcCopyright);
        EXPECT_EQ(properties.string(I, ImageProperties::iptcContact), fixture::iptcContact);
        EXPECT_EQ(properties.string(I, "City"), fixture::iptcCity);
        // Repeated IPTC datasets stay separate entries under the same key, so both keywords of the
        // fixture are counted, not just the last one.
        int keywords = 0;
        for (const ImageProperties::Entry &entry : properties.dictionaries.value(I))
            keywords += entry.key == "Keywords" ? 1 : 0;
        EXPECT_EQ(keywords, 2);
        EXPECT_TRUE(properties.xmpPacket.contains(fixture::xmpCreator));

        // Nothing that describes the source file rather than the photo.
        for (const QString &key : sourceKeys(properties)) {
            // Thumbnail tags, sizes, strip offsets and the pointers to sub-IFDs and to embedded
            // IPTC or XMP describe the source file's layout, so none of them may reach a
            // dictionary.
            EXPECT_FALSE(key.startsWith("Exif.Thumbnail.")) << key.toStdString();
            for (const char *structural : {"Exif.Image.ImageWidth", "Exif.Image.StripOffsets",
                     "Exif.Image.ExifTag", "Exif.Image.GPSTag", "Exif.Image.IPTCNAA", "Exif.Image.XMLPacket"})
                EXPECT_NE(key, structural);
        }
    }
}

TEST(ImageProperties, ReadsOrientationAndExifTexts)
{
    TempDir dir;
    const vips::VImage pixels = fixtures::uniform(8, 8, {1, 2, 3});
    const QString jpeg = fixtures::write(pixels, dir.file(QStringLiteral("tagged.jpg")));
    // The third argument is the orientation the file then reports: 6 here and 9 for the TIFF
    // below.
    fixtures::writeExif(jpeg, {{"Exif.Photo.DateTimeDigitized", "2020:01:02 03:04:05"}}, 6);
    const QString tiff = fixtures::write(pixels, dir.file(QStringLiteral("tagged.tif")));
    fixtures::writeExif(tiff, {{"Exif.Photo.DateTimeOriginal", "2021:01:02 03:04:05"}}, 9);

    const ImageProperties jpegProperties = ImageProperties::readFromFile(jpeg);
    EXPECT_EQ(jpegProperties.orientation, 6);
    EXPECT_EQ(jpegProperties.exifString(QStringLiteral("Exif.Photo.DateTimeDigitized")),
        QStringLiteral("2020:01:02 03:04:05"));
    // exifString takes a full Exiv2 key. A tag that is absent and a string that is not a valid key
    // both give nullopt, with no exception.
    EXPECT_EQ(jpegProperties.exifString(QStringLiteral("Exif.Photo.DateTimeOriginal")), std::nullopt);
    EXPECT_EQ(jpegProperties.exifString(QStringLiteral("not a key")), std::nullopt);

    // An orientation outside 1 to 8 is reported as stored; what it means is the caller's business.
    const ImageProperties tiffProperties = ImageProperties::readFromFile(tiff);
    EXPECT_EQ(tiffProperties.orientation, 9);
    EXPECT_EQ(tiffProperties.exifString(QStringLiteral("Exif.Photo.DateTimeOriginal")),
        QStringLiteral("2021:01:02 03:04:05"));

    // A PNG with no EXIF and a default-constructed object both have no orientation, not a default
    // of 1.
    const ImageProperties bare = ImageProperties::readFromFile(fixtures::write(pixels, dir.file("bare.png")));
    EXPECT_EQ(bare.orientation, std::nullopt);
    EXPECT_EQ(ImageProperties().orientation, std::nullopt);
}

TEST(ImageProperties, ReadsPngTextChunks)
{
    TempDir dir;
    const QString path = testsupport::writePngWithText(dir.file("text.png"));
    const ImageProperties properties = ImageProperties::readFromFile(path);
    const QString P = ImageProperties::pngDictionary;
    EXPECT_EQ(properties.string(P, "Title"), fixture::pngTitle);
    EXPECT_EQ(properties.string(P, ImageProperties::pngAuthor), fixture::artist);
    EXPECT_EQ(properties.string(P, ImageProperties::pngCopyright), fixture::copyright);
    EXPECT_EQ(properties.pngTextChunks().size(), 3);
}

TEST(ImageProperties, FilesWithoutMetadataOrUnreadableGiveEmptyProperties)
{
    TempDir dir;
    const QString plain = testsupport::writePngWithText(dir.file("plain.png"), false, false);
    // A file without metadata, a missing path and text under a .jpg name all give empty
    // properties, with no error and no exception.
    const QString paths[] = {plain, dir.file("missing.jpg"), dir.write("text.jpg", "not an image at all")};
    for (const QString &path : paths)
        EXPECT_TRUE(ImageProperties::readFromFile(path).isEmpty()) << path.toStdString();
}

TEST(ImageProperties, ExifBlockDescribesTheOutputAndNeverCarriesTheThumbnail)
{
    TempDir dir;
    ImageProperties properties =
        ImageProperties::readFromFile(testsupport::writePhotoWithMetadata(dir.file("photo.jpg")));
    properties.orientation = 3; // the top-level value wins over the {TIFF} entry

    // The width and height passed in become the pixel-dimension tags. These follow the output
    // image, not the source file.
    const Exiv2::ExifData full = decodeExif(properties.exifBlock(640, 480));
    EXPECT_EQ(exifValue(full, "Exif.Image.Orientation"), "3");
    EXPECT_EQ(exifValue(full, "Exif.Photo.PixelXDimension"), "640");
    EXPECT_EQ(exifValue(full, "Exif.Photo.PixelYDimension"), "480");
    EXPECT_EQ(exifValue(full, "Exif.Image.Make"), fixture::make);
    EXPECT_EQ(exifValue(full, "Exif.Canon.OwnerName"), fixture::ownerName);
    EXPECT_EQ(exifValue(full, "Exif.GPSInfo.GPSLatitudeRef"), "N");
    // No datum of the Thumbnail group survives into any block.
    for (const Exiv2::Exifdatum &datum : full)
        EXPECT_NE(datum.groupName(), "Thumbnail");

    // Too large a block loses the maker notes first, then everything but the orientation.
    const qsizetype fullSize = properties.exifBlock(640, 480).size();
    // Asking for one byte less than the full block is the smallest cut that forces a reduction:
    // the maker note goes, but Make stays.
    const Exiv2::ExifData smaller = decodeExif(properties.exifBlock(640, 480, fullSize - 1));
    EXPECT_EQ(exifValue(smaller, "Exif.Canon.OwnerName"), "");
    EXPECT_EQ(exifValue(smaller, "Exif.Image.Make"), fixture::make);
    // With a 100-byte limit, only the orientation is kept.
    const Exiv2::ExifData smallest = decodeExif(properties.exifBlock(640, 480, 100));
    EXPECT_EQ(exifValue(smallest, "Exif.Image.Orientation"), "3");
    EXPECT_EQ(exifValue(smallest, "Exif.Image.Make"), "");

    // No {Exif} dictionary: no pixel-size tags are invented.
    properties.dictionaries.remove(ImageProperties::exifDictionary);
    EXPECT_EQ(exifValue(decodeExif(properties.exifBlock(640, 480)), "Exif.Photo.PixelXDimension"), "");
    // Empty properties give an empty block; no orientation-only block is written when the
    // orientation is nullopt.
    EXPECT_TRUE(ImageProperties().exifBlock(10, 10).isEmpty());
}

TEST(ImageProperties, IptcAndXmpBlocksForTheOutput)
{
    TempDir dir;
    ImageProperties properties =
        ImageProperties::readFromFile(testsupport::writePhotoWithMetadata(dir.file("photo.jpg")));
    // A second Contact entry with a non-ASCII character is appended, so the record must declare
    // its character set in the envelope.
    properties.dictionaries[ImageProperties::iptcDictionary].append(
        *ImageProperties::stringEntry(ImageProperties::iptcDictionary, ImageProperties::iptcContact, "Zoë"));

    const QByteArray block = properties.iptcResourceBlock();
    const Exiv2::byte *record = nullptr;
    uint32_t headerSize = 0;
    uint32_t size = 0;
    // locateIptcIrb returns 0 when it finds the IPTC resource in the block. It sets record,
    // headerSize and size, and the IPTC data starts at record + headerSize.
    ASSERT_EQ(Exiv2::Photoshop::locateIptcIrb(reinterpret_cast<const Exiv2::byte *>(block.constData()),
                  long(block.size()), &record, &headerSize, &size),
        0);
    Exiv2::IptcData iptc;
    ASSERT_EQ(Exiv2::IptcParser::decode(iptc, record + headerSize, size), 0);
    EXPECT_EQ(iptc["Iptc.Application2.Copyright"].toString(), fixture::iptcCopyright);
    EXPECT_EQ(iptc["Iptc.Envelope.CharacterSet"].toString(), "\x1b%G"); // the UTF-8 contact needs it

    // The top-level orientation, set to 1 here, is what xmpForOutput writes as
    // Xmp.tiff.Orientation.
    properties.orientation = 1;
    const QByteArray xmp = properties.xmpForOutput(20, 10);
    Exiv2::XmpData data;
    ASSERT_EQ(Exiv2::XmpParser::decode(data, xmp.toStdString()), 0);
    EXPECT_EQ(data["Xmp.tiff.Orientation"].toString(), "1");
    EXPECT_EQ(data["Xmp.dc.creator"].toString(), fixture::xmpCreator);
    EXPECT_TRUE(ImageProperties().iptcResourceBlock().isEmpty());
    // With no packet and no orientation there is nothing to write, so the result is empty.
    EXPECT_TRUE(ImageProperties().xmpForOutput(1, 1).isEmpty());
}

TEST(ImageProperties, XmpPropertiesAreRemovedWithTheirFieldsAndTheCommentIsRead)
{
    TempDir dir;
    ImageProperties properties =
        ImageProperties::readFromFile(testsupport::writeJpegWithEveryKindOfMetadata(dir.file("photo.jpg")));
    // As stored: exiv2 ends the comment it writes with a NUL.
    EXPECT_EQ(properties.jpegComments,
        QList<QByteArray> {QByteArray(fixture::comment, qstrlen(fixture::comment) + 1)});
    const QByteArray packet = properties.xmpPacket;
    QStringList asked;
    // The predicate is called once per top-level key. Returning false keeps the key, so this call
    // only records what was asked.
    properties.removeXmpProperties([&asked](const QString &key) {
        asked << key;
        return false;
    });
    // When nothing is removed the packet is not re-serialised; its bytes stay exactly as read.
    EXPECT_EQ(properties.xmpPacket, packet) << "nothing removed, the packet stays as stored";
    // Asked about properties, never about the fields of a structure.
    EXPECT_TRUE(asked.contains("Xmp.iptc.CreatorContactInfo"));
    // A key containing "/" would be a structure field, and none is ever offered to the predicate.
    EXPECT_TRUE(asked.filter("/").isEmpty()) << asked.join(", ").toStdString();

    // Removing the structure key takes all of its fields with it, while the other properties
    // remain.
    properties.removeXmpProperties(
        [](const QString &key) { return key == "Xmp.iptc.CreatorContactInfo" || key == "Xmp.dc.rights"; });
    Exiv2::XmpData data;
    ASSERT_EQ(Exiv2::XmpParser::decode(data, properties.xmpPacket.toStdString()), 0);
    QStringList keys;
    for (const Exiv2::Xmpdatum &datum : data)
        keys << QString::fromStdString(datum.key());
    EXPECT_TRUE(keys.filter("CreatorContactInfo").isEmpty()) << keys.join(", ").toStdString();
    EXPECT_FALSE(keys.contains("Xmp.dc.rights"));
    EXPECT_TRUE(keys.contains("Xmp.dc.description"));

    // What cannot be read cannot be told apart: it goes whole.
    properties.xmpPacket = "<x:xmpmeta><unclosed";
    properties.removeXmpProperties([](const QString &) { return false; });
    // An unparsable packet is cleared even though the predicate keeps everything.
    EXPECT_TRUE(properties.xmpPacket.isEmpty());
}

// The XMP of a JPEG is read whole, its extension merged into the main packet; an extension that
// cannot be assembled is left out. Either way the packet names no extension of its own.
TEST(ImageProperties, ReadsAJpegsExtendedXmpWithItsMainPacketOrLeavesItOut)
{
    namespace xmp = testsupport::largeXmp;
    // The extension carries the description and rights, and its GUID is derived from its bytes.
    // otherGuid comes from unrelated bytes, so it names a different extension.
    const QByteArray extended = xmp::packet("", xmp::descriptionAndRightsElements());
    const QByteArray guid = xmp::guidOf(extended);
    const QByteArray otherGuid = xmp::guidOf("another photo's extension");
    // Builds the main APP1 marker, whose packet holds City and names the given GUID as its
    // extension.
    const auto mainNaming = [](const QByteArray &named) {
        return xmp::mainMarker(xmp::packet(
            "photoshop:City=\"" + QByteArray(xmp::city) + "\" xmpNote:HasExtendedXMP=\"" + named + "\""));
    };
    const QList<JpegMarker> chunks = xmp::extensionMarkers(extended, guid);
    // The extension must span exactly two chunks for the order and missing-chunk cases to mean
    // anything.
    ASSERT_EQ(chunks.size(), 2);
    QList<JpegMarker> reversed(chunks.crbegin(), chunks.crend());
    const QByteArray notXml = "this is not XML, and not an XMP packet either";
    struct Case
    {
        const char *name;
        QList<JpegMarker> markers;
        bool extensionRead;
    };
    // Three cases are read: both chunks in order, both in reverse, and both with another GUID's
    // chunks between them. Every other case is rejected: a missing chunk, no chunk, a total length
    // that disagrees with the declared one, a header cut to 50 bytes, non-XML content, or chunks
    // whose GUID the main packet does not name.
    const Case cases[] = {
        {"whole", QList<JpegMarker> {mainNaming(guid)} + chunks, true},
        {"chunks out of order", QList<JpegMarker> {mainNaming(guid)} + reversed, true},
        {"another GUID's chunks between",
            QList<JpegMarker> {mainNaming(guid), chunks[0]} + xmp::extensionMarkers(notXml, otherGuid)
                + QList<JpegMarker> {chunks[1]},
            true},
        {"a chunk missing", {mainNaming(guid), chunks[0]}, false},
        {"no chunk", {mainNaming(guid)}, false},
        {"longer than declared",
            QList<JpegMarker> {mainNaming(guid)}
                + xmp::extensionMarkers(extended, guid, 65400, quint32(extended.size() - 100)),
            false},
        {"shorter than declared",
            QList<JpegMarker> {mainNaming(guid)}
                + xmp::extensionMarkers(extended, guid, 65400, quint32(extended.size() + 100)),
            false},
        {"chunk header cut short", {mainNaming(guid), {0xE1, chunks[0].second.left(50)}}, false},
        {"extension is not XMP",
            QList<JpegMarker> {mainNaming(xmp::guidOf(notXml))}
                + xmp::extensionMarkers(notXml, xmp::guidOf(notXml)),
            false},
        {"chunks of a GUID the main packet does not name", QList<JpegMarker> {mainNaming(otherGuid)} + chunks,
            false},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name is rewritten for every case, so each read sees only that case's
        // markers.
        const QString path = dir.write("photo.jpg", fixtures::makeJpeg({.markers = c.markers}));
        testsupport::MessageCapture log;
        const ImageProperties properties = ImageProperties::readFromFile(path);
        // A log line mentioning extended XMP appears exactly when the extension was left out.
        EXPECT_EQ(log.contains("extended XMP"), !c.extensionRead) << "a log line says what was left out";
        Exiv2::XmpData data;
        // The packet always parses and always keeps the main packet's City, whatever happened to
        // the extension.
        ASSERT_EQ(Exiv2::XmpParser::decode(data, properties.xmpPacket.toStdString()), 0);
        const auto value = [&data](const char *key) {
            const auto found = data.findKey(Exiv2::XmpKey(key));
            return found == data.end() ? QByteArray() : QByteArray::fromStdString(found->toString(0));
        };
        EXPECT_EQ(value("Xmp.photoshop.City"), xmp::city);
        EXPECT_EQ(value("Xmp.dc.description") == xmp::description(), c.extensionRead);
        EXPECT_EQ(value("Xmp.dc.rights") == xmp::rights, c.extensionRead);
        // HasExtendedXMP is removed in every case, whether or not the extension was merged.
        EXPECT_EQ(value("Xmp.xmpNote.HasExtendedXMP"), QByteArray());
    }
}

TEST(ImageProperties, ReadsEveryCommentOfAJpegInOrder)
{
    TempDir dir;
    const QList<QByteArray> comments = {
        "First comment", "Second comment", QByteArray("third\0with a NUL", 16)};
    QList<JpegMarker> markers;
    for (const QByteArray &comment : comments)
        markers.append({0xFE, comment});
    const QString path = dir.write("photo.jpg", fixtures::makeJpeg({.markers = markers}));
    EXPECT_EQ(ImageProperties::readFromFile(path).jpegComments, comments);
}

TEST(ImageProperties, HeifPhotosAreUprightWhenDecoded)
{
    // libvips must be started before any VImage is built here.
    ASSERT_TRUE(platform::vipsRuntime::ensureStarted());
    TempDir dir;
    const QString path = dir.file("photo.heic");
    try {
        vips::VImage image = vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3)).copy();
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.Make"] = fixture::make;
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        // The libvips exif-data blob is the Exiv2-encoded block behind a six-byte "Exif" header.
        std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
        payload.insert(payload.end(), blob.begin(), blob.end());
        image.set("exif-data", nullptr, payload.data(), payload.size());
        image.heifsave(path.toUtf8().constData(), vips::VImage::option()->set("compression", "hevc"));
    } catch (const vips::VError &) {
        // The save throws when no HEIF encoder is available, and the test is then skipped rather
        // than failed.
        GTEST_SKIP() << "no HEIF encoder";
    }
    const ImageProperties properties = ImageProperties::readFromFile(path);
    // Without a HEIF metadata reader no TIFF dictionary is read, and the checks below would fail
    // for that reason alone.
    if (!properties.hasDictionary(ImageProperties::tiffDictionary))
        GTEST_SKIP() << "no HEIF metadata reader";
    EXPECT_EQ(properties.string(ImageProperties::tiffDictionary, ImageProperties::tiffMake), fixture::make);
    // The file stores 6, but the decoder already turns the pixels upright, so both the field and
    // the entry report 1.
    EXPECT_EQ(properties.orientation, 1);
    EXPECT_EQ(
        properties.entry(ImageProperties::tiffDictionary, ImageProperties::tiffOrientation)->integer(), 1);
}

namespace {

// A camera maker note with its own TIFF header, a preview image stored inside it and lens data
// the camera encrypts (with the serial and shutter count), as such cameras write it.
QString writeSelfContainedMakerNote(const QString &path)
{
    // A plain image file is written first, so that Exiv2 can open it and add the metadata.
    vips::VImage::black(64, 48).write_to_file(QFile::encodeName(path).constData());
    // The preview is a separate 16x12 JPEG. Its VipsBlob is released only after writeMetadata has
    // copied the bytes.
    VipsBlob *preview = vips::VImage::black(16, 12).jpegsave_buffer();
    size_t previewLength = 0;
    const auto *previewBytes = static_cast<const Exiv2::byte *>(vips_blob_get(preview, &previewLength));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "NIKON CORPORATION";
    exif["Exif.Image.Model"] = "NIKON D750";
    exif["Exif.Nikon3.Version"] = "48 50 49 48";
    exif["Exif.Nikon3.Quality"] = "FINE   ";
    exif["Exif.Nikon3.SerialNumber"] = "6012345";
    exif["Exif.Nikon3.ShutterCount"] = uint32_t(12345);
    exif["Exif.NikonPreview.Compression"] = uint16_t(6);
    // Giving the offset value a data area makes Exiv2 store the preview bytes and fill in the real
    // offset when writing.
    Exiv2::ULongValue start;
    start.read("0");
    start.setDataArea(previewBytes, long(previewLength));
    exif.add(Exiv2::ExifKey("Exif.NikonPreview.JPEGInterchangeFormat"), &start);
    exif["Exif.NikonPreview.JPEGInterchangeFormatLength"] = uint32_t(previewLength);
    QByteArray lens("0204");
    // Twenty-nine bytes in the pattern i*7 (0, 7, 14, …) follow the prefix, so the content is
    // arbitrary but fixed.
    for (int i = 0; i < 29; ++i)
        lens.append(char(i * 7));
    Exiv2::DataValue lensData(reinterpret_cast<const Exiv2::byte *>(lens.constData()), long(lens.size()));
    exif.add(Exiv2::ExifKey("Exif.Nikon3.LensData"), &lensData);
    image->setExifData(exif);
    image->writeMetadata();
    vips_area_unref(VIPS_AREA(preview));
    return path;
}

// Copies the MakerNote datum's bytes as Exiv2 holds them, or returns empty when there is none.
// Qt::Uninitialized is enough because copy fills all size() bytes.
QByteArray rawMakerNote(const Exiv2::ExifData &data)
{
    const auto found = data.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
    if (found == data.end())
        return QByteArray();
    QByteArray bytes(qsizetype(found->size()), Qt::Uninitialized);
    found->copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
    return bytes;
}

} // namespace

TEST(ImageProperties, AMakerNoteIsCarriedIntactOrLeftOutWhole)
{
    // Both runtimes are started explicitly, since the helper calls libvips and Exiv2 directly.
    platform::vipsRuntime::ensureStarted();
    platform::exiv2Runtime::ensureStarted();
    TempDir dir;
    const QString nikon = writeSelfContainedMakerNote(dir.file("nikon.jpg"));
    Exiv2::Image::AutoPtr source = Exiv2::ImageFactory::open(QFile::encodeName(nikon).toStdString());
    source->readMetadata();
    const QByteArray stored = rawMakerNote(source->exifData());
    // Confirms the stored note starts with its own header, so the check below is made on a
    // self-contained note.
    ASSERT_TRUE(stored.startsWith(QByteArrayView("Nikon\0\x02", 7)));

    // Whatever else moves around it in the new block, the note's bytes (and so every offset inside
    // them) are the source's.
    ImageProperties properties = ImageProperties::readFromFile(nikon);
    properties.orientation = 6;
    const Exiv2::ExifData written = decodeExif(properties.exifBlock(640, 480));
    // Comparing in hex gives a readable diff if any byte of the note moved or changed.
    EXPECT_EQ(rawMakerNote(written).toHex(), stored.toHex());
    EXPECT_EQ(exifValue(written, "Exif.Nikon3.SerialNumber"), "6012345");
    EXPECT_EQ(exifValue(written, "Exif.NikonPreview.JPEGInterchangeFormatLength"),
        exifValue(source->exifData(), "Exif.NikonPreview.JPEGInterchangeFormatLength"));

    // A note that is rebuilt from its entries and would not read back as it was is left out
    // whole; the rest of the EXIF stays.
    ImageProperties canon =
        ImageProperties::readFromFile(testsupport::writePhotoWithMetadata(dir.file("canon.jpg")));
    // The fixture's maker note is rebuilt from its entries and round-trips the owner name.
    const Exiv2::ExifData rebuilt = decodeExif(canon.exifBlock(640, 480));
    EXPECT_EQ(exifValue(rebuilt, "Exif.Canon.OwnerName"), fixture::ownerName);
    Exiv2::AsciiValue text("not a number");
    // A text value under a numeric maker-note tag cannot be rebuilt so that it reads back the
    // same.
    canon.dictionaries[ImageProperties::makerCanonDictionary].append({QStringLiteral("Macro"),
        QStringLiteral("Exif.CanonCs.Macro"), std::shared_ptr<const Exiv2::Value>(text.clone().release())});
    const Exiv2::ExifData dropped = decodeExif(canon.exifBlock(640, 480));
    EXPECT_EQ(exifValue(dropped, "Exif.Image.Make"), fixture::make);
    // The rest of the EXIF still comes through, with FNumber as the rational 28/10.
    EXPECT_EQ(exifValue(dropped, "Exif.Photo.FNumber"), "28/10");
    for (const Exiv2::Exifdatum &datum : dropped)
        EXPECT_FALSE(Exiv2::ExifTags::isMakerGroup(datum.groupName())) << datum.key();
    EXPECT_TRUE(rawMakerNote(dropped).isEmpty());
}

// exiv2 registers every namespace it has learnt anew each time it writes a packet, and a packet
// read or written on another thread meanwhile lost its XMP ("Unregistered schema namespace URI").
// The batch reads and writes XMP on several workers at once.
TEST(ImageProperties, XmpIsReadAndWrittenWholeOnSeveralThreadsAtOnce)
{
    namespace xmp = testsupport::largeXmp;
    // A namespace of the photo's own, which exiv2 learns from the packet.
    const QByteArray studio = " xmlns:studio=\"http://example.com/studio/1.0/\" studio:Shoot=\"Harbour\"";
    // The two objects differ only in packet size. The large packet uses the full elements, which
    // the assertion at the end of the loop expects to need more than one APP1 payload.
    platform::ImageProperties small;
    small.xmpPacket =
        xmp::packet("photoshop:City=\"Berlin\"" + studio, xmp::descriptionAndRightsElements("short"));
    small.orientation = 6;
    platform::ImageProperties large = small;
    large.xmpPacket = xmp::packet("photoshop:City=\"Berlin\"" + studio, xmp::descriptionAndRightsElements());
    // Incremented from every thread, hence atomic. Each failed check counts once.
    std::atomic<int> lost = 0;
    std::vector<std::thread> threads;
    // Eight threads run 40 rounds each. Every round writes a packet, filters one and splits the
    // large one. small and large are only read, and each filter works on its own copy.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                const QByteArray written = small.xmpForOutput(640, 480);
                // A written packet that lacks the photo's own namespace value or the rights has
                // lost XMP.
                if (!written.contains("Harbour") || !written.contains(xmp::rights))
                    ++lost;
                platform::ImageProperties filtered = small;
                filtered.removeXmpProperties([](const QString &key) { return key == u"Xmp.dc.rights"; });
                if (!filtered.xmpPacket.contains("Harbour") || filtered.xmpPacket.contains(xmp::rights))
                    ++lost;
                // The large packet must still split into at least two APP1 payloads.
                if (platform::jpegXmp::app1Payloads(large.xmpPacket).size() < 2)
                    ++lost;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(lost.load(), 0);
}
