#include "engine/KVMetadataPreparation.h"

using platform::ImageProperties;
using Options = KVMetadataSettings::KVMetadataOptions;

namespace KVMetadataPreparation {

namespace {

// What belongs to one kind of metadata in each block: the dictionaries that hold nothing else,
// the entries of the shared {TIFF}, {IPTC} and {PNG} dictionaries, and the XMP properties (exiv2
// keys; a trailing '*' stands for any ending).
struct Kind
{
    // The option this entry stands for; `kind()` finds the entry by comparing against it.
    Options option;
    QStringList dictionaries;
    QStringList tiffKeys;
    QStringList iptcKeys;
    QStringList pngKeys;
    QStringList xmpKeys;
};

// The kinds in the order an XMP property is matched: its GPS properties share the exif namespace
// with the camera's.
const QList<Kind> &metadataKinds()
{
    // Order matters because `filterXmp` stops at the first kind whose patterns match.
    // "Xmp.exif.GPSLatitude" also matches camera's "Xmp.exif.*", but GPS comes first, so that
    // property follows the GPS choice even when camera is kept.
    static const QList<Kind> table = {
        {Options::gps(), {ImageProperties::gpsDictionary}, {}, {}, {}, {"Xmp.exif.GPS*"}},
        {Options::camera(), ImageProperties::cameraDictionaries(),
            {ImageProperties::tiffMake, ImageProperties::tiffModel, "UniqueCameraModel",
                "LocalizedCameraModel", "CameraSerialNumber", "LensInfo"},
            {}, {}, {"Xmp.tiff.Make", "Xmp.tiff.Model", "Xmp.exif.*", "Xmp.exifEX.*", "Xmp.aux.*"}},
        {Options::copyright(), {},
            {ImageProperties::tiffCopyright, ImageProperties::tiffArtist, ImageProperties::tiffSoftware,
                "XPAuthor"},
            {ImageProperties::iptcCopyrightNotice, ImageProperties::iptcContact,
                ImageProperties::iptcCreatorContactInfo, ImageProperties::iptcByline,
                ImageProperties::iptcBylineTitle, ImageProperties::iptcCredit},
            {ImageProperties::pngCopyright, ImageProperties::pngAuthor},
            {"Xmp.tiff.Copyright", "Xmp.tiff.Artist", "Xmp.tiff.Software", "Xmp.xmp.CreatorTool",
                "Xmp.dc.rights", "Xmp.dc.creator", "Xmp.xmpRights.*", "Xmp.photoshop.Credit",
                "Xmp.photoshop.AuthorsPosition", "Xmp.iptc.CreatorContactInfo", "Xmp.plus.*", "Xmp.cc.*"}},
    };
    return table;
}

// Linear search of the table; the callers here pass only the three options the table lists.
const Kind &kind(Options option)
{
    for (const Kind &candidate : metadataKinds()) {
        if (candidate.option == option)
            return candidate;
    }
    Q_UNREACHABLE();
}

bool matchesXmpKey(const QStringList &patterns, const QString &key)
{
    for (const QString &pattern : patterns) {
        // A pattern ending in '*' matches by prefix: "Xmp.exif.*" is cut to "Xmp.exif." and so
        // matches "Xmp.exif.FNumber". Any other pattern must equal the key.
        if (pattern.endsWith(u'*') ? key.startsWith(QStringView(pattern).chopped(1)) : key == pattern)
            return true;
    }
    return false;
}

// Removes the XMP properties of the kinds not kept; the others stay.
void filterXmp(ImageProperties &properties, Options kept)
{
    // The first kind that matches decides, and its property goes when that kind is not kept. A key
    // that no kind claims returns false and stays.
    properties.removeXmpProperties([kept](const QString &key) {
        for (const Kind &candidate : metadataKinds()) {
            if (matchesXmpKey(candidate.xmpKeys, key))
                return !kept.contains(candidate.option);
        }
        return false;
    });
}

// The dictionary with only the listed keys that hold strings, in the order of the list.
ImageProperties::Dictionary stringsOnly(
    const ImageProperties &properties, const QString &name, const QStringList &keys)
{
    // The outer loop runs over `keys`, so the result follows the list's order and not the
    // dictionary's. Repeated entries of one key are all copied, and entries whose value is not a
    // string are dropped.
    ImageProperties::Dictionary kept;
    for (const QString &key : keys) {
        for (const ImageProperties::Entry &entry : properties.dictionaries.value(name)) {
            if (entry.key == key && entry.string())
                kept.append(entry);
        }
    }
    return kept;
}

// Replaces a dictionary that is present by its listed string entries; removes it when that leaves
// it empty and `removeWhenEmpty` is set.
void keepStrings(
    ImageProperties &properties, const QString &name, const QStringList &keys, bool removeWhenEmpty)
{
    // An absent dictionary stays absent and is never created empty.
    if (!properties.hasDictionary(name))
        return;
    const ImageProperties::Dictionary kept = stringsOnly(properties, name, keys);
    // With `removeWhenEmpty` false, an emptied dictionary is still written as an empty one.
    if (kept.isEmpty() && removeWhenEmpty)
        properties.dictionaries.remove(name);
    else
        properties.dictionaries[name] = kept;
}

void removeKeys(ImageProperties &properties, const QString &name, const QStringList &keys)
{
    // `find` is used instead of `operator[]` so that a missing dictionary is not created.
    const auto found = properties.dictionaries.find(name);
    if (found != properties.dictionaries.end())
        found->removeIf([&keys](const ImageProperties::Entry &entry) { return keys.contains(entry.key); });
}

void removeDictionaries(ImageProperties &properties, const Kind &kind)
{
    for (const QString &name : kind.dictionaries)
        properties.dictionaries.remove(name);
}

// A {TIFF} dictionary that is present keeps only `keys` (string values) and the orientation.
void rebuildTiff(ImageProperties &properties, const QStringList &keys, qint64 orientation)
{
    if (!properties.hasDictionary(ImageProperties::tiffDictionary))
        return;
    // The orientation is set after the rebuild, so a present {TIFF} always carries it, even if the
    // source's value was not a string and so was dropped.
    properties.dictionaries[ImageProperties::tiffDictionary] =
        stringsOnly(properties, ImageProperties::tiffDictionary, keys);
    properties.setInteger(ImageProperties::tiffDictionary, ImageProperties::tiffOrientation, orientation);
}

void setTiffOrientation(ImageProperties &properties, qint64 orientation)
{
    if (properties.hasDictionary(ImageProperties::tiffDictionary))
        properties.setInteger(ImageProperties::tiffDictionary, ImageProperties::tiffOrientation, orientation);
}

} // namespace

// A switched-off setting means nothing is filtered.
Options keptKinds(const KVMetadataSettings &settings)
{
    return settings.isMetadataEnabled() ? settings.metadataOptions : Options::all();
}

std::optional<ImageProperties> outputProperties(
    const ImageProperties &source, Options kept, std::optional<double> quality)
{
    // A source with no metadata gives nothing to write, or only the quality when there is one.
    if (source.isEmpty()) {
        if (!quality)
            return std::nullopt;
        ImageProperties properties;
        properties.lossyCompressionQuality = quality;
        return properties;
    }
    // A missing orientation is written as 1.
    const qint64 orientation = source.orientation.value_or(1);
    // Bits outside `all()` are masked off, so the equality tests below compare only the known
    // kinds.
    const Options kinds = kept.intersection(Options::all());

    ImageProperties properties;
    // When nothing is kept, a fresh set holds just the orientation (as a field and in {TIFF}) and
    // the quality. The XMP and JPEG comments are dropped with everything else.
    if (kinds.isEmpty()) {
        properties.orientation = orientation;
        properties.setInteger(ImageProperties::tiffDictionary, ImageProperties::tiffOrientation, orientation);
        properties.lossyCompressionQuality = quality;
        return properties;
    }

    // From here on the source is copied and pared down.
    properties = source;
    properties.orientation = orientation;
    const Kind &gps = kind(Options::gps());
    const Kind &camera = kind(Options::camera());
    const Kind &copyright = kind(Options::copyright());
    // Keeping everything only refreshes the TIFF orientation, and only if {TIFF} exists.
    if (kinds == Options::all()) {
        setTiffOrientation(properties, orientation);
    } else if (kinds == Options::copyright()) {
        removeDictionaries(properties, camera);
        removeDictionaries(properties, gps);
        rebuildTiff(properties, copyright.tiffKeys, orientation);
        keepStrings(properties, ImageProperties::pngDictionary, copyright.pngKeys, true);
        keepStrings(properties, ImageProperties::iptcDictionary, copyright.iptcKeys, true);
    } else if (kinds == Options::camera()) {
        removeDictionaries(properties, gps);
        rebuildTiff(properties, camera.tiffKeys, orientation);
        properties.dictionaries.remove(ImageProperties::iptcDictionary);
        removeKeys(properties, ImageProperties::pngDictionary, copyright.pngKeys);
    } else if (kinds == Options::gps()) {
        removeDictionaries(properties, camera);
        properties.dictionaries.remove(ImageProperties::tiffDictionary);
        properties.dictionaries.remove(ImageProperties::iptcDictionary);
        removeKeys(properties, ImageProperties::pngDictionary, copyright.pngKeys);
    } else {
        setTiffOrientation(properties, orientation);
        for (const Kind &removed : metadataKinds()) {
            if (kinds.contains(removed.option))
                continue;
            removeDictionaries(properties, removed);
            removeKeys(properties, ImageProperties::tiffDictionary, removed.tiffKeys);
            removeKeys(properties, ImageProperties::iptcDictionary, removed.iptcKeys);
            removeKeys(properties, ImageProperties::pngDictionary, removed.pngKeys);
        }
    }
    // Shared by every path except keep-all. The nothing-kept case returned earlier with no XMP or
    // comments at all.
    if (kinds != Options::all()) {
        filterXmp(properties, kinds);
        properties.jpegComments.clear();
    }
    // Without a quality, the value copied from the source is left as it is.
    if (quality)
        properties.lossyCompressionQuality = quality;
    return properties;
}

} // namespace KVMetadataPreparation
