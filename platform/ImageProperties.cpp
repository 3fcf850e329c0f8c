/*
 * Reads an image file's metadata into ImageProperties and implements its accessors. readFromFile
 * first opens the file with exiv2 to collect EXIF, IPTC and XMP, plus the COM and APP1 markers of
 * a JPEG. It then opens the file with libvips for PNG text entries, the declared resolution and
 * any EXIF that exiv2 did not find. EXIF entries are sorted into dictionaries by their exiv2
 * group, with one maker dictionary chosen per file from the maker-note group or the camera make.
 * The static key mappings tie the few dictionary keys that may be created (setInteger,
 * stringEntry) to exiv2 keys and types, and also rename matching entries on reading. Values are
 * cloned out of exiv2 into shared immutable values, so entries outlive the exiv2 image they came
 * from.
 */
#include "platform/ImageProperties.h"

#include "platform/Exiv2Headers.h"
#include "platform/Exiv2Runtime.h"
#include "platform/Files.h"
#include "platform/JpegMarkerReader.h"
#include "platform/JpegXmp.h"
#include "platform/NativePaths.h"
#include "platform/PlatformLog.h"
#include "platform/VipsRuntime.h"
#include "platform/XmpProperty.h"

#include <vips/vips.h>

#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>

namespace platform {

// These names are the keys of `dictionaries`; readers and writers match them as exact strings, so
// changing one changes which dictionary entries land in.
const QString ImageProperties::tiffDictionary = QStringLiteral("{TIFF}");
const QString ImageProperties::exifDictionary = QStringLiteral("{Exif}");
const QString ImageProperties::exifAuxDictionary = QStringLiteral("{ExifAux}");
const QString ImageProperties::gpsDictionary = QStringLiteral("{GPS}");
const QString ImageProperties::iptcDictionary = QStringLiteral("{IPTC}");
const QString ImageProperties::pngDictionary = QStringLiteral("{PNG}");
const QString ImageProperties::makerCanonDictionary = QStringLiteral("{MakerCanon}");
const QString ImageProperties::makerNikonDictionary = QStringLiteral("{MakerNikon}");
const QString ImageProperties::makerMinoltaDictionary = QStringLiteral("{MakerMinolta}");
const QString ImageProperties::makerFujiDictionary = QStringLiteral("{MakerFuji}");
const QString ImageProperties::makerOlympusDictionary = QStringLiteral("{MakerOlympus}");
const QString ImageProperties::makerPentaxDictionary = QStringLiteral("{MakerPentax}");
const QString ImageProperties::makerAppleDictionary = QStringLiteral("{MakerApple}");
const QString ImageProperties::makerOtherDictionary = QStringLiteral("{MakerOther}");

const QString ImageProperties::tiffOrientation = QStringLiteral("Orientation");
const QString ImageProperties::tiffMake = QStringLiteral("Make");
const QString ImageProperties::tiffModel = QStringLiteral("Model");
const QString ImageProperties::tiffCopyright = QStringLiteral("Copyright");
const QString ImageProperties::tiffArtist = QStringLiteral("Artist");
const QString ImageProperties::tiffSoftware = QStringLiteral("Software");
const QString ImageProperties::iptcCopyrightNotice = QStringLiteral("CopyrightNotice");
const QString ImageProperties::iptcContact = QStringLiteral("Contact");
const QString ImageProperties::iptcCreatorContactInfo = QStringLiteral("CreatorContactInfo");
const QString ImageProperties::iptcByline = QStringLiteral("Byline");
const QString ImageProperties::iptcBylineTitle = QStringLiteral("BylineTitle");
const QString ImageProperties::iptcCredit = QStringLiteral("Credit");
const QString ImageProperties::pngCopyright = QStringLiteral("Copyright");
const QString ImageProperties::pngAuthor = QStringLiteral("Author");

// Built once on first use and returned by reference; {TIFF}, {GPS}, {IPTC} and {PNG} are not
// counted as camera dictionaries.
const QStringList &ImageProperties::cameraDictionaries()
{
    static const QStringList names = {
        exifDictionary,
        exifAuxDictionary,
        makerCanonDictionary,
        makerNikonDictionary,
        makerMinoltaDictionary,
        makerFujiDictionary,
        makerOlympusDictionary,
        makerPentaxDictionary,
        makerAppleDictionary,
        makerOtherDictionary,
    };
    return names;
}

namespace {

using Key = std::pair<QString, QString>; // dictionary, dictionary key

// Dictionary keys whose name differs from the exiv2 tag name, or that may be created.
struct KeyMapping
{
    QString dictionary;
    QString key;
    // Points to a string literal in keyMappings, so it stays valid for the whole run.
    const char *exiv2Key;
    // The exiv2 type a created value gets: setInteger accepts only unsignedShort rows, and
    // stringEntry only string types.
    Exiv2::TypeId type;
};

// Serves both directions: mappingFor finds the exiv2 key and type for a dictionary key when a
// value is created, and dictionaryKeyOf finds the dictionary key for an exiv2 key when one is
// read.
const QList<KeyMapping> &keyMappings()
{
    static const QList<KeyMapping> mappings = {
        {ImageProperties::tiffDictionary, ImageProperties::tiffOrientation, "Exif.Image.Orientation",
            Exiv2::unsignedShort},
        {ImageProperties::tiffDictionary, ImageProperties::tiffMake, "Exif.Image.Make", Exiv2::asciiString},
        {ImageProperties::tiffDictionary, ImageProperties::tiffModel, "Exif.Image.Model", Exiv2::asciiString},
        {ImageProperties::tiffDictionary, ImageProperties::tiffCopyright, "Exif.Image.Copyright",
            Exiv2::asciiString},
        {ImageProperties::tiffDictionary, ImageProperties::tiffArtist, "Exif.Image.Artist",
            Exiv2::asciiString},
        {ImageProperties::tiffDictionary, ImageProperties::tiffSoftware, "Exif.Image.Software",
            Exiv2::asciiString},
        {ImageProperties::iptcDictionary, ImageProperties::iptcCopyrightNotice, "Iptc.Application2.Copyright",
            Exiv2::string},
        {ImageProperties::iptcDictionary, ImageProperties::iptcContact, "Iptc.Application2.Contact",
            Exiv2::string},
    };
    return mappings;
}

// Linear search over the static rows, returning a pointer into that list. Keys without a row, such
// as iptcByline, give null, so setInteger and stringEntry refuse them.
const KeyMapping *mappingFor(const QString &dictionary, const QString &key)
{
    for (const KeyMapping &mapping : keyMappings()) {
        if (mapping.dictionary == dictionary && mapping.key == key)
            return &mapping;
    }
    return nullptr;
}

// IFD0 tags that describe the file's layout or carry blocks written separately (XMP, IPTC,
// Photoshop resources, ICC profile), and the pointers between directories.
bool isStructureTag(uint16_t tag)
{
    // clang-format off
    static const uint16_t tags[] = {
        0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010a, 0x0111,
        0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011c, 0x0120, 0x0121, 0x0122, 0x0123, 0x0124, 0x0125,
        0x013d, 0x0140, 0x0141, 0x0142, 0x0143, 0x0144, 0x0145, 0x014a, 0x0152, 0x0153, 0x0154, 0x0155,
        0x0156, 0x015b, 0x0200, 0x0201, 0x0202, 0x0203, 0x0205, 0x0206, 0x0207, 0x0208, 0x0209, 0x0211,
        0x0212, 0x0213, 0x02bc, 0x83bb, 0x8649, 0x8769, 0x8773, 0x8825, 0xa005,
    };
    // clang-format on
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

// Compares the exiv2 group name with each prefix, ignoring case; the first match wins, so "Nikon3"
// or "CanonCs" maps to its maker's dictionary. An unmatched group gives an empty name, which
// readExif treats as undecided.
QString makerDictionaryForGroup(const QString &group)
{
    struct Prefix
    {
        const char *prefix;
        const QString *dictionary;
    };
    static const Prefix prefixes[] = {
        {"Canon", &ImageProperties::makerCanonDictionary},
        {"Nikon", &ImageProperties::makerNikonDictionary},
        {"Minolta", &ImageProperties::makerMinoltaDictionary},
        {"Fuji", &ImageProperties::makerFujiDictionary},
        {"Olympus", &ImageProperties::makerOlympusDictionary},
        {"Pentax", &ImageProperties::makerPentaxDictionary},
        {"Apple", &ImageProperties::makerAppleDictionary},
    };
    for (const Prefix &prefix : prefixes) {
        if (group.startsWith(QLatin1String(prefix.prefix), Qt::CaseInsensitive))
            return *prefix.dictionary;
    }
    return QString();
}

// Matches the start of the trimmed, lower-cased Make text: " NIKON CORPORATION" gives
// {MakerNikon}, and "Konica Minolta" gives {MakerMinolta}. Each group in the table matches a
// prefix in makerDictionaryForGroup, so the result is never empty; an unknown make gives
// {MakerOther}.
QString makerDictionaryForMake(const QString &make)
{
    static const std::pair<const char *, const char *> makes[] = {
        {"canon", "Canon"},
        {"nikon", "Nikon"},
        {"minolta", "Minolta"},
        {"konica", "Minolta"},
        {"fuji", "Fuji"},
        {"olympus", "Olympus"},
        {"om digital", "Olympus"},
        {"pentax", "Pentax"},
        {"ricoh", "Pentax"},
        {"apple", "Apple"},
    };
    const QString lower = make.trimmed().toLower();
    for (const auto &[needle, group] : makes) {
        if (lower.startsWith(QLatin1String(needle)))
            return makerDictionaryForGroup(QLatin1String(group));
    }
    return ImageProperties::makerOtherDictionary;
}

// The dictionary of an EXIF entry, or an empty name when the entry is not carried.
QString dictionaryOfExifEntry(const Exiv2::Exifdatum &datum, const QString &makerDictionary)
{
    const std::string group = datum.groupName();
    const uint16_t tag = datum.tag();
    // IFD0 tags go to {TIFF} unless isStructureTag lists them, in which case they are not carried.
    if (group == "Image")
        return isStructureTag(tag) ? QString() : ImageProperties::tiffDictionary;
    // In the Photo directory one tag is dropped and one goes to the file's maker dictionary,
    // beside the entries of the maker groups.
    if (group == "Photo") {
        if (tag == 0xa005)
            return QString();
        return tag == 0x927c ? makerDictionary : ImageProperties::exifDictionary;
    }
    if (group == "Iop")
        return ImageProperties::exifDictionary;
    if (group == "GPSInfo")
        return ImageProperties::gpsDictionary;
    // Every maker group exiv2 knows, the generic MakerNote group included, goes to the single
    // maker dictionary chosen for the file.
    if (Exiv2::ExifTags::isMakerGroup(group))
        return makerDictionary;
    return QString(); // thumbnail, sub-images and other directories
}

QString dictionaryKeyOf(const QString &dictionary, const std::string &exiv2Key, const std::string &tagName)
{
    const QString key = QString::fromStdString(exiv2Key);
    for (const KeyMapping &mapping : keyMappings()) {
        if (mapping.dictionary == dictionary && key == QLatin1String(mapping.exiv2Key))
            return mapping.key;
    }
    QString name = QString::fromStdString(tagName);
    if (dictionary == ImageProperties::gpsDictionary && name.startsWith(QLatin1String("GPS"))
        && name.size() > 3)
        name = name.mid(3);
    return name;
}

// Clones because the datum's value belongs to exiv2's container; ownership of the clone moves from
// the unique pointer into the shared one.
std::shared_ptr<const Exiv2::Value> sharedCopy(const Exiv2::Value &value)
{
    return std::shared_ptr<const Exiv2::Value>(value.clone().release());
}

// Types whose value is text: Entry::string answers only for these, while Entry::integer and the
// top-level orientation refuse them.
bool isStringType(Exiv2::TypeId type)
{
    return type == Exiv2::asciiString || type == Exiv2::string || type == Exiv2::xmpText;
}

void readExif(const Exiv2::ExifData &exif, ImageProperties &properties)
{
    // The maker dictionary is decided once for the whole block, by the first maker group found.
    // The generic MakerNote group is skipped there, since it names no maker.
    QString makerDictionary;
    for (const Exiv2::Exifdatum &datum : exif) {
        if (Exiv2::ExifTags::isMakerGroup(datum.groupName()) && datum.groupName() != "MakerNote") {
            makerDictionary = makerDictionaryForGroup(QString::fromStdString(datum.groupName()));
            break;
        }
    }
    // When no maker group matched a prefix, the Make tag decides; without a Make tag the empty
    // text leads to {MakerOther}.
    if (makerDictionary.isEmpty()) {
        const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
        makerDictionary =
            makerDictionaryForMake(make == exif.end() ? QString() : QString::fromStdString(make->toString()));
    }
    QSet<QString> seen; // some readers report a PNG's EXIF block twice
    for (const Exiv2::Exifdatum &datum : exif) {
        const QString dictionary = dictionaryOfExifEntry(datum, makerDictionary);
        const QString sourceKey = QString::fromStdString(datum.key());
        // An entry is skipped when its directory is not carried, when its exiv2 key came earlier,
        // or when the datum holds no value; the first occurrence of a key is the one kept.
        if (dictionary.isEmpty() || seen.contains(sourceKey) || !datum.getValue().get())
            continue;
        seen.insert(sourceKey);
        // Entries are appended in exiv2's iteration order under the name from dictionaryKeyOf,
        // with the exiv2 key kept as sourceKey.
        properties.dictionaries[dictionary].append({dictionaryKeyOf(dictionary, datum.key(), datum.tagName()),
            sourceKey, sharedCopy(datum.value())});
    }
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // The top-level orientation is set only from a numeric Orientation with at least one
    // component; a string-typed tag leaves it unset, though its {TIFF} entry is still kept.
    if (orientation != exif.end() && orientation->count() > 0 && !isStringType(orientation->typeId()))
        properties.orientation = orientation->toLong();
}

// Every dataset goes to {IPTC} in order without deduplication, so repeatable datasets such as
// keywords stay several entries of one key.
void readIptc(const Exiv2::IptcData &iptc, ImageProperties &properties)
{
    for (const Exiv2::Iptcdatum &datum : iptc) {
        properties.dictionaries[ImageProperties::iptcDictionary].append(
            {dictionaryKeyOf(ImageProperties::iptcDictionary, datum.key(), datum.tagName()),
                QString::fromStdString(datum.key()), sharedCopy(datum.value())});
    }
}

// The EXIF a loader of libvips found, for files whose EXIF exiv2 cannot locate (HEIF).
void readVipsExif(VipsImage *image, ImageProperties &properties)
{
    const void *data = nullptr;
    size_t length = 0;
    // Returns quietly when libvips has no exif-data field or cannot give it as a blob.
    if (vips_image_get_typeof(image, "exif-data") == 0
        || vips_image_get_blob(image, "exif-data", &data, &length) != 0)
        return;
    QByteArray block(static_cast<const char *>(data), qsizetype(length));
    // Strips the six-byte "Exif\0\0" header a loader may leave, so decode starts at the TIFF
    // structure itself.
    if (block.startsWith(QByteArray("Exif\0\0", 6)))
        block.remove(0, 6);
    // A decode error is logged instead of passed on, so a bad EXIF block never fails the rest of
    // the read.
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(
            exif, reinterpret_cast<const Exiv2::byte *>(block.constData()), uint32_t(block.size()));
        readExif(exif, properties);
    } catch (const Exiv2::AnyError &error) {
        qCWarning(lcPlatform).noquote() << "Cannot decode EXIF:" << error.what();
    }
}

// PNG text chunks, the declared resolution, and EXIF that exiv2 did not find, from the libvips
// header.
void readWithVips(const QString &path, bool exifFound, ImageProperties &properties)
{
    // If libvips cannot start, PNG text, resolution and the EXIF fallback are all left unset.
    if (!vipsRuntime::ensureStarted())
        return;
    VipsImage *image = vips_image_new_from_file(NativePaths::toNative(path).constData(), nullptr);
    if (!image) {
        // Clears the libvips error buffer so this failed open does not linger in it.
        vips_error_clear();
        return;
    }
    // The loader name is used only to ignore HEIF resolution below; a missing name is treated as
    // empty.
    const char *loader = nullptr;
    if (vips_image_get_string(image, "vips-loader", &loader) != 0)
        loader = "";
    const QString loaderName = QString::fromUtf8(loader);
    // Each PNG text field is named png-comment-<n>-<keyword>, and the capture is the keyword:
    // "png-comment-0-Author" gives Author.
    static const QRegularExpression commentField(QStringLiteral("^png-comment-\\d+-(.+)$"));
    char **fields = vips_image_get_fields(image);
    for (int i = 0; fields && fields[i]; ++i) {
        const QRegularExpressionMatch match = commentField.match(QString::fromUtf8(fields[i]));
        const char *text = nullptr;
        if (!match.hasMatch() || vips_image_get_string(image, fields[i], &text) != 0)
            continue;
        std::optional<ImageProperties::Entry> entry = ImageProperties::stringEntry(
            ImageProperties::pngDictionary, match.captured(1), QString::fromUtf8(text));
        // For {PNG}, stringEntry always returns an entry, with the keyword as both key and
        // sourceKey.
        if (entry)
            properties.dictionaries[ImageProperties::pngDictionary].append(*entry);
    }
    // The field list is a NULL-terminated array the caller owns, freed here with g_strfreev.
    g_strfreev(fields);
    // libvips' EXIF is read only when exiv2 found none, so the same tags are not read twice.
    if (!exifFound)
        readVipsExif(image, properties);
    // libvips reports 1 pixel per millimetre when a file declares no resolution.
    const bool declared = image->Xres != 1.0 || image->Yres != 1.0;
    // Xres and Yres are pixels per millimetre, so multiplying by 25.4 gives dpi: 11.811 px/mm
    // becomes about 300 dpi. Zero or negative values and any resolution from a heif loader leave
    // dpi unset.
    if (declared && image->Xres > 0 && image->Yres > 0 && !loaderName.startsWith(QLatin1String("heif"))) {
        properties.dpiWidth = image->Xres * 25.4;
        properties.dpiHeight = image->Yres * 25.4;
    }
    // Clears errors the field lookups may have left, then drops the reference
    // vips_image_new_from_file handed over.
    vips_error_clear();
    g_object_unref(image);
}

// Reads the comments of a JPEG file into the properties; returns the payloads of its APP1 markers,
// where an extended XMP is stored.
QList<QByteArray> readJpegMarkers(const QString &path, ImageProperties &properties)
{
    // Only COM and APP1 markers before the first scan are requested. Comments keep file order, and
    // every APP1 payload is returned unsorted for jpegXmp::wholePacket.
    QList<QByteArray> app1Payloads;
    for (const jpeg::Marker &marker : jpeg::markersBeforeFirstScan(path, {JPEG_COM, JPEG_APP0 + 1})) {
        if (marker.code == JPEG_COM)
            properties.jpegComments.append(marker.data);
        else
            app1Payloads.append(marker.data);
    }
    return app1Payloads;
}

} // namespace

// Only string types answer, and trailing NULs are chopped, so a value read as "Canon\0\0" yields
// "Canon".
std::optional<QString> ImageProperties::Entry::string() const
{
    if (!value || !isStringType(value->typeId()))
        return std::nullopt;
    QString text = QString::fromUtf8(value->toString().c_str());
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// Refuses missing, empty, string-typed and already-failed values, then converts component 0; ok()
// is checked again because exiv2 reports a failed conversion through it.
std::optional<qint64> ImageProperties::Entry::integer() const
{
    if (!value || value->count() == 0 || isStringType(value->typeId()) || !value->ok())
        return std::nullopt;
    const qint64 number = value->toLong(0);
    if (!value->ok())
        return std::nullopt;
    return number;
}

// Every field must be unset or empty; a dictionary that exists, even with no entries, makes the
// properties non-empty.
bool ImageProperties::isEmpty() const
{
    return !orientation && !dpiWidth && !dpiHeight && !lossyCompressionQuality && dictionaries.isEmpty()
        && xmpPacket.isEmpty() && jpegComments.isEmpty();
}

// Returns the first entry with the key, so only the first of repeated IPTC keys is found. The
// pointer refers into `dictionaries` and is valid only until the properties change.
const ImageProperties::Entry *ImageProperties::entry(const QString &dictionary, const QString &key) const
{
    const auto found = dictionaries.constFind(dictionary);
    if (found == dictionaries.constEnd())
        return nullptr;
    for (const Entry &candidate : *found) {
        if (candidate.key == key)
            return &candidate;
    }
    return nullptr;
}

std::optional<QString> ImageProperties::string(const QString &dictionary, const QString &key) const
{
    const Entry *found = entry(dictionary, key);
    return found ? found->string() : std::nullopt;
}

// Unlike string(), this matches sourceKey instead of the dictionary key and turns any value type
// into text; the first match in dictionary-name order wins.
std::optional<QString> ImageProperties::exifString(const QString &exiv2Key) const
{
    for (const Dictionary &dictionary : dictionaries) {
        for (const Entry &candidate : dictionary) {
            if (candidate.sourceKey != exiv2Key || !candidate.value)
                continue;
            QString text = QString::fromUtf8(candidate.value->toString().c_str());
            while (text.endsWith(QChar(0)))
                text.chop(1);
            return text;
        }
    }
    return std::nullopt;
}

// Only an unsignedShort row is accepted, with numbers 0 to 65535. The value is built from its
// decimal text through exiv2's read; the dictionary is created when absent, and all old entries of
// the key are removed, so exactly one remains, appended last. The top-level orientation is not
// touched.
bool ImageProperties::setInteger(const QString &dictionary, const QString &key, qint64 number)
{
    const KeyMapping *mapping = mappingFor(dictionary, key);
    if (!mapping || mapping->type != Exiv2::unsignedShort || number < 0 || number > 65535)
        return false;
    auto value = Exiv2::Value::create(mapping->type);
    value->read(std::to_string(number));
    Entry created {key, QLatin1String(mapping->exiv2Key), sharedCopy(*value)};
    Dictionary &entries = dictionaries[dictionary];
    entries.removeIf([&key](const Entry &e) { return e.key == key; });
    entries.append(created);
    return true;
}

void ImageProperties::removeXmpProperties(const std::function<bool(const QString &key)> &drops)
{
    if (xmpPacket.isEmpty())
        return;
    // The XMP toolkit runs under exiv2Runtime's lock for the parse, edit and encode, and the lock
    // is held until the function returns.
    exiv2Runtime::ensureStarted();
    const auto xmpToolkit = exiv2Runtime::lockXmpToolkit();
    try {
        Exiv2::XmpData data;
        if (Exiv2::XmpParser::decode(data, xmpPacket.toStdString()) != 0) {
            xmpPacket.clear();
            return;
        }
        bool removed = false;
        // Each datum is tested by the key xmpPropertyOf derives from its exiv2 key; erase returns
        // the next position, which keeps the loop valid while removing.
        for (auto it = data.begin(); it != data.end();) {
            if (drops(QString::fromStdString(xmpPropertyOf(it->key())))) {
                it = data.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
        // When nothing is dropped, the original bytes stay as they were and are not re-encoded.
        if (!removed)
            return;
        std::string packet;
        // The packet is re-encoded in compact form; if encoding fails, the packet becomes empty,
        // so no XMP is carried at all.
        if (Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat) != 0)
            packet.clear();
        xmpPacket = QByteArray::fromStdString(packet);
    } catch (const Exiv2::AnyError &error) {
        qCWarning(lcPlatform).noquote() << "Cannot read the XMP packet; it is left out:" << error.what();
        xmpPacket.clear();
    }
}

// {PNG} accepts any keyword and stores the text as an exiv2 StringValue. Other dictionaries need a
// mapping row of a string type: ({TIFF}, Artist) gives an asciiString entry for Exif.Image.Artist.
std::optional<ImageProperties::Entry> ImageProperties::stringEntry(
    const QString &dictionary, const QString &key, const QString &text)
{
    if (dictionary == pngDictionary)
        return Entry {key, key, std::make_shared<const Exiv2::StringValue>(text.toStdString())};
    const KeyMapping *mapping = mappingFor(dictionary, key);
    if (!mapping || !isStringType(mapping->type))
        return std::nullopt;
    auto value = Exiv2::Value::create(mapping->type);
    value->read(text.toStdString());
    return Entry {key, QLatin1String(mapping->exiv2Key), sharedCopy(*value)};
}

ImageProperties ImageProperties::readFromFile(const QString &path)
{
    exiv2Runtime::ensureStarted();
    ImageProperties properties;
    bool uprightWhenDecoded = false;
    bool exifFound = false;
    if (!Files::isRegularFile(path))
        return properties; // a pipe or device would block the reader
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(NativePaths::toNative(path).toStdString());
        if (image.get()) {
            {
                // readMetadata also parses XMP, so it runs under the XMP toolkit lock; the inner
                // scope releases the lock as soon as it returns.
                const auto xmpToolkit = exiv2Runtime::lockXmpToolkit();
                image->readMetadata();
            }
            readExif(image->exifData(), properties);
            // Tells readWithVips whether to fall back on the EXIF that libvips found.
            exifFound = !image->exifData().empty();
            readIptc(image->iptcData(), properties);
            QList<QByteArray> app1Payloads;
            if (image->imageType() == Exiv2::ImageType::jpeg)
                app1Payloads = readJpegMarkers(path, properties);
            // For a JPEG, wholePacket gets the APP1 payloads that may hold an extended XMP; other
            // formats pass an empty list.
            properties.xmpPacket =
                jpegXmp::wholePacket(QByteArray::fromStdString(image->xmpPacket()), app1Payloads);
            // bmff is exiv2's type for ISO base media containers such as HEIF; only these are
            // marked as decoded upright.
            uprightWhenDecoded = image->imageType() == Exiv2::ImageType::bmff;
        }
    } catch (const Exiv2::AnyError &error) {
        qCWarning(lcPlatform).noquote() << "Cannot read the metadata of" << path << ":" << error.what();
        // Any exiv2 error discards everything read so far, JPEG comments included, and the read
        // goes on with libvips alone.
        properties = ImageProperties();
    }
    readWithVips(path, exifFound, properties);
    // Runs after readWithVips because the EXIF from libvips may also set the orientation. An
    // orientation that is absent stays absent.
    if (uprightWhenDecoded) {
        // The decoder applies the container's rotation; the pixels need no further turn.
        if (properties.orientation)
            properties.orientation = 1;
        // The {TIFF} entry is replaced only when {TIFF} exists, so setInteger does not create a
        // dictionary the file lacked.
        if (properties.hasDictionary(tiffDictionary))
            properties.setInteger(tiffDictionary, tiffOrientation, 1);
    }
    return properties;
}

} // namespace platform
