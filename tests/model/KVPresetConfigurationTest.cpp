/*
 * Tests that KVPresetConfiguration converts to a preset dictionary through presetDictionary and
 * back through fromPresetDictionary. Most cases write a configuration, read the result back, and
 * write it again, so both the written form and the reading rules are checked by comparing whole
 * maps. Other cases feed raw or wrong maps in and check which settings, defaults and clamped
 * numbers come out. Some of these maps come from the older preset format through
 * KVOldPresetImport. No test depends on another, and each one builds its own configurations.
 */
#include "model/KVPresetConfiguration.h"

#include "model/KVOldPresetImport.h"
#include "platform/FontRegistry.h"

#include <gtest/gtest.h>

#include <functional>

// Only settings switched on by their setIs…Enabled call get a section, and a section holds only
// the fields its choice uses. A resize by max size writes width and height but no percentage, and
// a percentage resize writes the reverse. Enums are written as their qint64 numbers, so the maps
// here fix those numbers: byMaxSize is 4, percentage is 2, fifth is 5 and JPEG is 1.
TEST(KVPresetConfiguration, SectionsAreWrittenOnlyForEnabledSettings)
{
    using Setup = std::function<void(KVPresetConfiguration &)>;
    // The setup changes a default-built configuration. The expected map lists only the section
    // keys, and the loop adds the name and date that every written preset carries.
    struct Case
    {
        const char *name;
        Setup setup;
        QVariantMap expected; // besides "name" and "creationDate"
    };
    // Metadata is written as a bare number and not as a map. A rename without a base name also
    // leaves out startingNumber, while giving one writes both fields.
    const Case cases[] = {
        {"nothing enabled", [](KVPresetConfiguration &) {}, {}},
        {"save path only", [](KVPresetConfiguration &c) { c.savePath = QStringLiteral("/home/u/Out"); },
            {{"savePath", QStringLiteral("/home/u/Out")}}},
        {"resize by max size",
            [](KVPresetConfiguration &c) {
                // Without this call the resize fields are set but nothing is written, as the
                // "nothing enabled" case shows for an untouched configuration.
                c.resizeSettings.setIsResizeEnabled(true);
                c.resizeSettings.resizeType = KVResizeType::byMaxSize;
                c.resizeSettings.width = 2048;
                c.resizeSettings.height = 1536;
                c.resizeSettings.dontEnlargeSmallerImages = true;
            },
            {{"resize",
                QVariantMap {{"type", qint64(4)}, {"width", qint64(2048)}, {"height", qint64(1536)},
                    {"dontEnlargeSmallerImages", true}}}}},
        {"resize by percentage",
            [](KVPresetConfiguration &c) {
                c.resizeSettings.setIsResizeEnabled(true);
                c.resizeSettings.resizeType = KVResizeType::percentage;
                c.resizeSettings.percentage = 50;
            },
            {{"resize",
                QVariantMap {
                    {"type", qint64(2)}, {"percentage", qint64(50)}, {"dontEnlargeSmallerImages", false}}}}},
        {"optimise",
            [](KVPresetConfiguration &c) {
                c.optimizeSettings.setIsOptimizeEnabled(true);
                c.optimizeSettings.optimizeLevel = KVOptimizeSettings::KVOptimizationLevel::fifth;
            },
            {{"optimize", QVariantMap {{"level", qint64(5)}}}}},
        {"format",
            [](KVPresetConfiguration &c) {
                c.formatSettings.setIsFormatEnabled(true);
                c.formatSettings.fileType = KVFormatSettings::KVOutputType::JPEG;
                c.formatSettings.keepOriginalQuality = false;
                c.formatSettings.quality = 85;
            },
            {{"format",
                QVariantMap {
                    {"outputType", qint64(1)}, {"keepOriginalQuality", false}, {"quality", qint64(85)}}}}},
        {"metadata keeping camera data only",
            [](KVPresetConfiguration &c) {
                c.metadataSettings.setIsMetadataEnabled(true);
                // camera() is written as the plain number 2 under "metadata".
                c.metadataSettings.metadataOptions = KVMetadataSettings::KVMetadataOptions::camera();
            },
            {{"metadata", qint64(2)}}},
        {"rename without a base name",
            [](KVPresetConfiguration &c) {
                c.renameSettings.setIsRenameEnabled(true);
                c.renameSettings.numberFormat = KVRenameSettings::KVNumberFormat::twoDigits;
                c.renameSettings.digitsPosition = KVRenameSettings::KVDigitsPosition::prefix;
            },
            {{"rename",
                QVariantMap {{"paddingLengthSelectedIndex", qint64(2)}, {"digitsPosition", qint64(1)}}}}},
        {"rename with name and number",
            [](KVPresetConfiguration &c) {
                c.renameSettings.setIsRenameEnabled(true);
                c.renameSettings.name = QStringLiteral("Trip");
                c.renameSettings.startingNumber = 7;
            },
            {{"rename",
                QVariantMap {{"baseName", QStringLiteral("Trip")}, {"startingNumber", qint64(7)},
                    {"paddingLengthSelectedIndex", qint64(0)}, {"digitsPosition", qint64(0)}}}}},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE adds the case name to every failure raised inside this iteration.
        SCOPED_TRACE(c.name);
        KVPresetConfiguration configuration;
        c.setup(configuration);
        QVariantMap expected = c.expected;
        expected.insert(QStringLiteral("name"), QStringLiteral("Web"));
        // The date has a fractional part, so the comparison fails if the date is stored as
        // anything but the same real.
        expected.insert(QStringLiteral("creationDate"), 1700000000.25);
        const QVariantMap written = configuration.presetDictionary(QStringLiteral("Web"), 1700000000.25);
        EXPECT_EQ(written, expected);
        // Reading the preset back gives the same configuration.
        EXPECT_EQ(KVPresetConfiguration::fromPresetDictionary(written).presetDictionary(
                      QStringLiteral("Web"), 1700000000.25),
            written);
    }
}

// Watermarks are written as a list in the same order as configuration.watermarks, and each entry
// equals that watermark's own dictionaryRepresentation. Three different types make any reordering
// visible.
TEST(KVPresetConfiguration, WatermarksAreStoredInStackOrder)
{
    KVPresetConfiguration configuration;
    for (KVWatermarkType type :
        {KVWatermarkType::script, KVWatermarkType::text, KVWatermarkType::datestamp}) {
        auto watermark = std::make_shared<KVWatermark>();
        watermark->setType(type);
        configuration.watermarks.append(watermark);
    }
    // The name "p" and date 0 play no part here; only the "watermarks" value is examined.
    const QVariantList stored =
        configuration.presetDictionary(QStringLiteral("p"), 0).value("watermarks").toList();
    ASSERT_EQ(stored.size(), 3);
    for (qsizetype i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].toMap(), configuration.watermarks[i]->dictionaryRepresentation());

    // Entries that are not dictionaries are skipped; the others come back in order.
    QVariantMap preset {
        {"watermarks", QVariantList {stored[0], QStringLiteral("junk"), stored[1], stored[2]}}};
    // The "junk" string in the second slot is dropped, so the three real entries come back in
    // positions 0, 1 and 2.
    const KVPresetConfiguration read = KVPresetConfiguration::fromPresetDictionary(preset);
    ASSERT_EQ(read.watermarks.size(), 3);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(read.watermarks[i]->type(), configuration.watermarks[i]->type());
}

// Each preset is read and then rewritten, so a section missing from the expected map means the
// setting came back switched off. A section with default fields means it came back on with
// fallbacks. For example, a resize type of 9 is written back as 0, an optimise level of 0 as 3,
// and a format outputType of 7 as 0.
TEST(KVPresetConfiguration, ReadingFallsBackToDefaultsForAbsentOrWrongValues)
{
    struct Case
    {
        const char *name;
        QVariantMap preset;
        // A real quality of 55.0 is accepted and rewritten as the integer 55. A base name that is
        // not a string is dropped, but the rename section stays on.
        QVariantMap rewritten; // besides "name" and "creationDate"
    };
    const Case cases[] = {
        {"resize type out of range", {{"resize", QVariantMap {{"type", qint64(9)}}}},
            {{"resize", QVariantMap {{"type", qint64(0)}, {"dontEnlargeSmallerImages", false}}}}},
        {"resize that is no dictionary", {{"resize", QStringLiteral("big")}}, {}},
        {"optimise level 0", {{"optimize", QVariantMap {{"level", qint64(0)}}}},
            {{"optimize", QVariantMap {{"level", qint64(3)}}}}},
        {"format with a bad type and an integral real quality",
            {{"format", QVariantMap {{"outputType", qint64(7)}, {"quality", 55.0}}}},
            {{"format",
                QVariantMap {
                    {"outputType", qint64(0)}, {"keepOriginalQuality", true}, {"quality", qint64(55)}}}}},
        {"metadata as a number", {{"metadata", qint64(2)}}, {{"metadata", qint64(2)}}},
        {"metadata as a string", {{"metadata", QStringLiteral("2")}}, {}},
        {"rename with digits position 2", {{"rename", QVariantMap {{"digitsPosition", qint64(2)}}}},
            {{"rename",
                QVariantMap {{"paddingLengthSelectedIndex", qint64(0)}, {"digitsPosition", qint64(0)}}}}},
        {"rename with a base name that is no string", {{"rename", QVariantMap {{"baseName", qint64(4)}}}},
            {{"rename",
                QVariantMap {{"paddingLengthSelectedIndex", qint64(0)}, {"digitsPosition", qint64(0)}}}}},
        {"save path that is no string", {{"savePath", qint64(5)}}, {}},
        {"watermarks that are no array", {{"watermarks", QStringLiteral("none")}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap expected = c.rewritten;
        expected.insert(QStringLiteral("name"), QStringLiteral("p"));
        expected.insert(QStringLiteral("creationDate"), 1.0);
        // Reading and rewriting in one expression means any field lost or changed by
        // fromPresetDictionary shows up as a map difference.
        EXPECT_EQ(
            KVPresetConfiguration::fromPresetDictionary(c.preset).presetDictionary(QStringLiteral("p"), 1.0),
            expected);
    }
}

// A map holding only a name and date, which is what a new default preset holds in the store tests,
// reads as a configuration with nothing switched on, so changesAnything is false.
TEST(KVPresetConfiguration, AFreshDefaultPresetReadsAsEverySettingOffWithItsDefaults)
{
    const KVPresetConfiguration read = KVPresetConfiguration::fromPresetDictionary(
        {{"name", QStringLiteral("default")}, {"creationDate", 1.0}});
    EXPECT_TRUE(read.watermarks.isEmpty());
    EXPECT_FALSE(read.changesAnything());
    EXPECT_EQ(read.resizeSettings.resizeType, KVResizeType::byWidth);
    EXPECT_EQ(read.optimizeSettings.optimizeLevel, KVOptimizeSettings::KVOptimizationLevel::third);
    EXPECT_EQ(read.formatSettings.fileType, KVFormatSettings::KVOutputType::dontChange);
    EXPECT_TRUE(read.formatSettings.keepOriginalQuality);
    EXPECT_EQ(read.formatSettings.quality, 80);
    EXPECT_EQ(read.metadataSettings.metadataOptions, KVMetadataSettings::KVMetadataOptions::all());
    EXPECT_EQ(read.renameSettings.numberFormat, KVRenameSettings::KVNumberFormat::fourDigits);
    EXPECT_EQ(read.renameSettings.digitsPosition, KVRenameSettings::KVDigitsPosition::suffix);
    // No save path is set when the preset holds none.
    EXPECT_FALSE(read.savePath);
}

// A preset's numbers, whether stored or taken over from the earlier presets, are brought into the
// ranges their fields accept when the preset is read, so the window shows what a batch uses. A
// resize of 0 or less stays, for the batch to refuse with its reason instead of making 1-pixel
// photos.
TEST(KVPresetConfiguration, NumbersAreBroughtIntoTheRangesTheirFieldsAccept)
{
    // Expected reads, given in field order for the positional cases below: width, height,
    // percentage, startingNumber, quality, fontSize, imageWidth, imageHeight. An empty optional
    // means that field stays unset, and quality 80 and font size 48 are what reading gives when
    // nothing is stored.
    struct Read
    {
        std::optional<qint64> width {}, height {}, percentage {}, startingNumber {};
        qint64 quality = 80;
        double fontSize = 48;
        std::optional<double> imageWidth {}, imageHeight {};
    };
    struct Case
    {
        const char *name;
        QVariantMap preset;
        Read read;
    };
    // This is the largest 32-bit signed value, used to push every number past its upper bound.
    const qint64 huge = 2147483647;
    // Converts a map in the older format under the title "Old" with date 1.0, so those cases check
    // clamping of numbers that came from the old keys.
    const auto imported = [](const QVariantMap &old) {
        return KVOldPresetImport::convertOldPreset(
            QStringLiteral("Old"), old, 1.0, platform::FontRegistry::shared());
    };
    // With values too large, sizes and the start number stop at 9999, percentage at 1000, quality
    // at 100 and font size at 9999. The image is 40000 by 10000 and becomes 20000 by 5000, which
    // keeps its 4:1 shape. With values too small, quality and the image sides rise to 1, font size
    // 0.5 becomes 1.0, and a start number below the 32-bit range becomes 0.
    const Case cases[] = {
        {.name = "stored, too large",
            .preset = {{"resize", QVariantMap {{"width", huge}, {"height", huge}, {"percentage", huge}}},
                {"format", QVariantMap {{"quality", huge}}},
                {"rename", QVariantMap {{"startingNumber", huge}}},
                {"watermarks",
                    QVariantList {QVariantMap {{"fontSize", double(huge)}, {"imagePath", "/logo.png"},
                        {"imageWidth", 40000.0}, {"imageHeight", 10000.0}}}}},
            .read = {9999, 9999, 1000, 9999, 100, 9999, 20000.0, 5000.0}},
        {.name = "stored, too small",
            .preset = {{"resize",
                           QVariantMap {
                               {"width", qint64(-5)}, {"height", qint64(0)}, {"percentage", qint64(0)}}},
                {"format", QVariantMap {{"quality", qint64(0)}}},
                {"rename", QVariantMap {{"startingNumber", qint64(-2147483649)}}},
                {"watermarks",
                    QVariantList {QVariantMap {{"fontSize", 0.5}, {"imagePath", "/logo.png"},
                        {"imageWidth", 0.25}, {"imageHeight", 0.5}}}}},
            .read = {-5, 0, 0, 0, 1, 1, 1.0, 1.0}}, // a resize of 0 or less is refused at the start
        {.name = "stored, within range",
            .preset = {{"resize", QVariantMap {{"width", qint64(800)}, {"percentage", qint64(50)}}},
                {"rename", QVariantMap {{"startingNumber", qint64(7)}}},
                {"watermarks", QVariantList {QVariantMap {{"fontSize", 36.5}}}}},
            .read = {.width = 800, .percentage = 50, .startingNumber = 7, .fontSize = 36.5}},
        {.name = "imported, too large",
            .preset = imported({{"resizeKey", true}, {"resizeUnitIndexKey", 0},
                {"resizeWidthKey", "2147483647"}, {"resizeHeightKey", "99999999999"}, {"renameKey", true},
                {"startNumberKey", "2147483647"}, {"addWatermarkKey", true}, {"fontsizeKey", "2147483647"}}),
            .read = {.width = 9999,
                .height = 9999,
                .percentage = 1000,
                .startingNumber = 9999,
                .fontSize = 9999}},
        {.name = "imported, a negative start number",
            .preset =
                imported({{"renameKey", true}, {"startNumberKey", "-2147483649"}, {"addWatermarkKey", true}}),
            .read = {.startingNumber = 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const KVPresetConfiguration read = KVPresetConfiguration::fromPresetDictionary(c.preset);
        EXPECT_EQ(read.resizeSettings.width, c.read.width);
        EXPECT_EQ(read.resizeSettings.height, c.read.height);
        EXPECT_EQ(read.resizeSettings.percentage, c.read.percentage);
        EXPECT_EQ(read.renameSettings.startingNumber, c.read.startingNumber);
        EXPECT_EQ(read.formatSettings.quality, c.read.quality);
        // Every case carries exactly one watermark. ASSERT ends the case early so that indexing
        // [0] cannot run on an empty list.
        ASSERT_EQ(read.watermarks.size(), 1);
        EXPECT_EQ(read.watermarks[0]->fontSize(), c.read.fontSize);
        EXPECT_EQ(read.watermarks[0]->imageWidth(), c.read.imageWidth);
        EXPECT_EQ(read.watermarks[0]->imageHeight(), c.read.imageHeight);
    }
}
