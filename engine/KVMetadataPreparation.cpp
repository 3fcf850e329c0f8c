#include "engine/KVMetadataPreparation.h"

using platform::ImageProperties;
using Options = KVMetadataSettings::KVMetadataOptions;

namespace KVMetadataPreparation {

namespace {

const QStringList &tiffCameraKeys()
{
    static const QStringList keys = {ImageProperties::tiffMake, ImageProperties::tiffModel};
    return keys;
}

const QStringList &tiffCopyrightKeys()
{
    static const QStringList keys = {
        ImageProperties::tiffCopyright, ImageProperties::tiffArtist, ImageProperties::tiffSoftware};
    return keys;
}

const QStringList &iptcCopyrightKeys()
{
    static const QStringList keys = {ImageProperties::iptcCopyrightNotice, ImageProperties::iptcContact,
        ImageProperties::iptcCreatorContactInfo};
    return keys;
}

const QStringList &pngCopyrightKeys()
{
    static const QStringList keys = {ImageProperties::pngCopyright, ImageProperties::pngAuthor};
    return keys;
}

// The dictionary with only the listed keys that hold strings, in the order of the list.
ImageProperties::Dictionary stringsOnly(
    const ImageProperties &properties, const QString &name, const QStringList &keys)
{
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
    if (!properties.hasDictionary(name))
        return;
    const ImageProperties::Dictionary kept = stringsOnly(properties, name, keys);
    if (kept.isEmpty() && removeWhenEmpty)
        properties.dictionaries.remove(name);
    else
        properties.dictionaries[name] = kept;
}

void removeKeys(ImageProperties &properties, const QString &name, const QStringList &keys)
{
    const auto found = properties.dictionaries.find(name);
    if (found != properties.dictionaries.end())
        found->removeIf([&keys](const ImageProperties::Entry &entry) { return keys.contains(entry.key); });
}

void removeCameraDictionaries(ImageProperties &properties)
{
    for (const QString &name : ImageProperties::cameraDictionaries())
        properties.dictionaries.remove(name);
}

// A {TIFF} dictionary that is present keeps only `keys` (string values) and the orientation.
void rebuildTiff(ImageProperties &properties, const QStringList &keys, qint64 orientation)
{
    if (!properties.hasDictionary(ImageProperties::tiffDictionary))
        return;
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

Options keptKinds(const KVMetadataSettings &settings)
{
    return settings.isMetadataEnabled() ? settings.metadataOptions : Options::all();
}

std::optional<ImageProperties> outputProperties(
    const ImageProperties &source, Options kept, std::optional<double> quality)
{
    if (source.isEmpty()) {
        if (!quality)
            return std::nullopt;
        ImageProperties properties;
        properties.lossyCompressionQuality = quality;
        return properties;
    }
    const qint64 orientation = source.orientation.value_or(1);
    const Options kinds = kept.intersection(Options::all());
    const bool keepsGps = kinds.contains(Options::gps());
    const bool keepsCamera = kinds.contains(Options::camera());
    const bool keepsCopyright = kinds.contains(Options::copyright());

    ImageProperties properties;
    if (kinds.isEmpty()) {
        properties.orientation = orientation;
        properties.setInteger(ImageProperties::tiffDictionary, ImageProperties::tiffOrientation, orientation);
        properties.lossyCompressionQuality = quality;
        return properties;
    }

    properties = source;
    properties.orientation = orientation;
    if (kinds != Options::all())
        properties.xmpPacket.clear();
    if (kinds == Options::all()) {
        setTiffOrientation(properties, orientation);
    } else if (kinds == Options::copyright()) {
        removeCameraDictionaries(properties);
        properties.dictionaries.remove(ImageProperties::gpsDictionary);
        rebuildTiff(properties, tiffCopyrightKeys(), orientation);
        keepStrings(properties, ImageProperties::pngDictionary, pngCopyrightKeys(), true);
        keepStrings(properties, ImageProperties::iptcDictionary, iptcCopyrightKeys(), true);
    } else if (kinds == Options::camera()) {
        properties.dictionaries.remove(ImageProperties::gpsDictionary);
        rebuildTiff(properties, tiffCameraKeys(), orientation);
        properties.dictionaries.remove(ImageProperties::iptcDictionary);
        removeKeys(properties, ImageProperties::pngDictionary, pngCopyrightKeys());
    } else if (kinds == Options::gps()) {
        removeCameraDictionaries(properties);
        properties.dictionaries.remove(ImageProperties::tiffDictionary);
        properties.dictionaries.remove(ImageProperties::iptcDictionary);
        removeKeys(properties, ImageProperties::pngDictionary, pngCopyrightKeys());
    } else {
        if (!keepsGps)
            properties.dictionaries.remove(ImageProperties::gpsDictionary);
        if (!keepsCamera)
            removeCameraDictionaries(properties);
        setTiffOrientation(properties, orientation);
        if (!keepsCamera)
            removeKeys(properties, ImageProperties::tiffDictionary, tiffCameraKeys());
        if (!keepsCopyright) {
            removeKeys(properties, ImageProperties::tiffDictionary, tiffCopyrightKeys());
            removeKeys(properties, ImageProperties::iptcDictionary, iptcCopyrightKeys());
            removeKeys(properties, ImageProperties::pngDictionary, pngCopyrightKeys());
        }
    }
    if (quality)
        properties.lossyCompressionQuality = quality;
    return properties;
}

} // namespace KVMetadataPreparation
