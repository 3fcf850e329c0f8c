/*
 * Tests KVMetadataPreparation, which turns a source's ImageProperties and a bit set of kept
 * metadata kinds into the properties written with the output. sourceProperties reads a fixture
 * photo that holds every kind of metadata and adds PNG text entries. presentProbes then reports
 * which keys from a fixed list survive: for "{Dict}/Key" probes it looks in the named dictionary,
 * and for "Xmp." probes it parses the XMP packet with Exiv2. The tests compare that list for each
 * option value, check how orientation, quality and resolution are carried, and check how keptKinds
 * reads the settings.
 */
#include "engine/KVMetadataPreparation.h"
#include "platform/Exiv2Headers.h"

#include "support/MetadataFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using platform::ImageProperties;
using Options = KVMetadataSettings::KVMetadataOptions;

namespace {

// A photo's properties with every kind of metadata, plus PNG text entries.
ImageProperties sourceProperties(const testsupport::TempDir &dir)
{
    // writePhotoWithMetadata returns the path it wrote, which is read straight back into
    // properties.
    ImageProperties properties =
        ImageProperties::readFromFile(testsupport::writePhotoWithMetadata(dir.file("photo.jpg")));
    // Three PNG text entries are added, so that the PNG probes have something to keep or drop.
    for (const auto &[key, text] :
        {std::pair {"Title", "A lake"}, {"Author", "Ann"}, {"Copyright", "(c) Ann"}})
        properties.dictionaries[ImageProperties::pngDictionary].append(
            *ImageProperties::stringEntry(ImageProperties::pngDictionary, key, text));
    return properties;
}

// presentProbes reports keys in this order, so every expected list below must follow the same
// sequence.
const QStringList probes = {
    "{GPS}/LatitudeRef",
    "{Exif}/DateTimeOriginal",
    "{MakerCanon}/OwnerName",
    "{TIFF}/Make",
    "{TIFF}/Copyright",
    "{TIFF}/DateTime",
    "{TIFF}/Orientation",
    "{IPTC}/CopyrightNotice",
    "{IPTC}/City",
    "{PNG}/Title",
    "{PNG}/Author",
    "Xmp.dc.creator",
    "Xmp.tiff.Orientation",
};

bool hasXmpProperty(const QByteArray &packet, const QString &key)
{
    Exiv2::XmpData data;
    // An empty packet, or one Exiv2 fails to decode (nonzero result), counts as holding no
    // property, so a dropped packet shows up as absent XMP keys.
    if (packet.isEmpty() || Exiv2::XmpParser::decode(data, packet.toStdString()) != 0)
        return false;
    return data.findKey(Exiv2::XmpKey(key.toStdString())) != data.end();
}

QStringList presentProbes(const ImageProperties &properties)
{
    QStringList present;
    for (const QString &probe : probes) {
        if (probe.startsWith("Xmp.")) {
            if (hasXmpProperty(properties.xmpPacket, probe))
                present.append(probe);
            continue;
        }
        // A probe such as "{TIFF}/Make" splits into the dictionary name "{TIFF}" and the key
        // "Make".
        const QStringList parts = probe.split('/');
        if (properties.entry(parts[0], parts[1]))
            present.append(probe);
    }
    return present;
}

} // namespace

TEST(KVMetadataPreparation, KeepsExactlyTheChosenKinds)
{
    testsupport::TempDir dir;
    const ImageProperties source = sourceProperties(dir);
    // The source must hold every probe, so any key missing from an output can only have been
    // removed by preparation.
    ASSERT_EQ(presentProbes(source), probes);

    struct Case
    {
        qint64 kept;
        QStringList present;
    };
    // The rows are not plain unions: 3 keeps {TIFF}/DateTime and {IPTC}/City, though neither 1 nor
    // 2 keeps them alone. Only the low three bits count: 8 behaves like 0, and 15 like 7.
    const Case cases[] = {
        {0, {"{TIFF}/Orientation"}},
        {1, {"{GPS}/LatitudeRef", "{PNG}/Title", "Xmp.tiff.Orientation"}},
        {2,
            {"{Exif}/DateTimeOriginal", "{MakerCanon}/OwnerName", "{TIFF}/Make", "{TIFF}/Orientation",
                "{PNG}/Title", "Xmp.tiff.Orientation"}},
        {3,
            {"{GPS}/LatitudeRef", "{Exif}/DateTimeOriginal", "{MakerCanon}/OwnerName", "{TIFF}/Make",
                "{TIFF}/DateTime", "{TIFF}/Orientation", "{IPTC}/City", "{PNG}/Title",
                "Xmp.tiff.Orientation"}},
        {4,
            {"{TIFF}/Copyright", "{TIFF}/Orientation", "{IPTC}/CopyrightNotice", "{PNG}/Author",
                "Xmp.dc.creator", "Xmp.tiff.Orientation"}},
        {5,
            {"{GPS}/LatitudeRef", "{TIFF}/Copyright", "{TIFF}/DateTime", "{TIFF}/Orientation",
                "{IPTC}/CopyrightNotice", "{IPTC}/City", "{PNG}/Title", "{PNG}/Author", "Xmp.dc.creator",
                "Xmp.tiff.Orientation"}},
        {6,
            {"{Exif}/DateTimeOriginal", "{MakerCanon}/OwnerName", "{TIFF}/Make", "{TIFF}/Copyright",
                "{TIFF}/DateTime", "{TIFF}/Orientation", "{IPTC}/CopyrightNotice", "{IPTC}/City",
                "{PNG}/Title", "{PNG}/Author", "Xmp.dc.creator", "Xmp.tiff.Orientation"}},
        {7, probes},
        {15, probes}, // unknown bits are ignored
        {8, {"{TIFF}/Orientation"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kept);
        // Each row runs without and with a quality; the quality must pass through unchanged and
        // must not change which keys are kept.
        for (std::optional<double> quality : {std::optional<double>(), std::optional<double>(0.63)}) {
            const std::optional<ImageProperties> output =
                KVMetadataPreparation::outputProperties(source, Options(c.kept), quality);
            ASSERT_TRUE(output);
            EXPECT_EQ(presentProbes(*output), c.present);
            // Orientation stays 6 in every output, even when nothing else is kept.
            EXPECT_EQ(output->orientation, 6);
            EXPECT_EQ(output->lossyCompressionQuality, quality);
            // The TIFF Orientation entry, when present, must agree with the orientation field.
            if (const ImageProperties::Entry *tiff =
                    output->entry(ImageProperties::tiffDictionary, ImageProperties::tiffOrientation)) {
                EXPECT_EQ(tiff->integer(), 6);
            }
            // Resolution survives only when one of the low three bits is set and the source has
            // one; for example 8 % 8 == 0 drops it, while 15 % 8 == 7 keeps it.
            EXPECT_EQ(output->dpiWidth.has_value(), c.kept % 8 != 0 && source.dpiWidth.has_value());
        }
    }
}

// With option 4, the PNG and IPTC dictionaries (trimmed to Title and City) lose every entry and
// are removed outright. The TIFF dictionary is rebuilt with exactly the listed keys in that order.
TEST(KVMetadataPreparation, CopyrightOnlyDropsDictionariesLeftEmptyAndRebuildsTiff)
{
    testsupport::TempDir dir;
    ImageProperties source = sourceProperties(dir);
    // Only Title is left in PNG, a key that option 4 does not keep.
    source.dictionaries[ImageProperties::pngDictionary].removeIf(
        [](const auto &e) { return e.key != "Title"; });
    source.dictionaries[ImageProperties::iptcDictionary].removeIf(
        [](const auto &e) { return e.key != "City"; });
    const std::optional<ImageProperties> output =
        KVMetadataPreparation::outputProperties(source, Options(4), {});
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->hasDictionary(ImageProperties::pngDictionary));
    EXPECT_FALSE(output->hasDictionary(ImageProperties::iptcDictionary));
    QStringList tiffKeys;
    for (const ImageProperties::Entry &entry : output->dictionaries.value(ImageProperties::tiffDictionary))
        tiffKeys.append(entry.key);
    EXPECT_EQ(tiffKeys, QStringList({"Copyright", "Artist", "Software", "Orientation"}));

    // The two-kind rows keep the emptied dictionaries in place.
    const std::optional<ImageProperties> twoKinds =
        KVMetadataPreparation::outputProperties(source, Options(3), {});
    EXPECT_TRUE(twoKinds->hasDictionary(ImageProperties::pngDictionary));
}

// With no properties and no quality there is nothing to write, so the result is nullopt. A quality
// alone gives an output with no dictionaries and no orientation.
TEST(KVMetadataPreparation, OrientationAndSourcesWithoutProperties)
{
    EXPECT_EQ(KVMetadataPreparation::outputProperties(ImageProperties(), Options::all(), {}), std::nullopt);
    const std::optional<ImageProperties> onlyQuality =
        KVMetadataPreparation::outputProperties(ImageProperties(), Options(0), 0.8);
    ASSERT_TRUE(onlyQuality);
    EXPECT_EQ(onlyQuality->lossyCompressionQuality, 0.8);
    EXPECT_TRUE(onlyQuality->dictionaries.isEmpty());
    EXPECT_FALSE(onlyQuality->orientation);

    // Without an orientation value the output says 1; odd values are written back unchanged.
    ImageProperties noOrientation;
    // A resolution alone is enough to produce an output, and that output carries orientation 1.
    noOrientation.dpiWidth = 300;
    EXPECT_EQ(KVMetadataPreparation::outputProperties(noOrientation, Options::all(), {})->orientation, 1);
    ImageProperties odd;
    // 9 lies outside the 1..8 range of EXIF orientations and is written back as it is.
    odd.orientation = 9;
    EXPECT_EQ(KVMetadataPreparation::outputProperties(odd, Options(0), {})->orientation, 9);
}

// While metadata handling is off, keptKinds returns every kind, whatever metadataOptions holds;
// once it is enabled, the stored options are used.
TEST(KVMetadataPreparation, KeptKindsFollowTheSetting)
{
    KVMetadataSettings settings;
    settings.metadataOptions = Options(1);
    EXPECT_EQ(KVMetadataPreparation::keptKinds(settings), Options::all());
    settings.setIsMetadataEnabled(true);
    settings.metadataOptions = Options(1);
    EXPECT_EQ(KVMetadataPreparation::keptKinds(settings), Options(1));
}
