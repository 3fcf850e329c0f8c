/*
 * Tests the importer that turns presets from the old application's store into current preset
 * dictionaries, and the store code that merges them in. Single presets go through convertOldPreset
 * with a fixed fallback name, a fixed current time and a two-face font registry, so each old key's
 * rule can be tabled as an old map in and an expected map out. convertOldPresets converts a whole
 * store, including the old default preset. readOldStore and KVPresetStore::addImportedPresets
 * cover reading the old file and writing the result while keeping presets the user already has.
 */
#include "model/KVOldPresetImport.h"

#include "model/KVPresetStore.h"
#include "model/KVWatermark.h"
#include "platform/ArchivedColor.h"
#include "platform/FontRegistry.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/MessageCapture.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Fixed current time passed to every conversion. A preset whose saved date is not finite gets this
// value as its creationDate.
constexpr double now = 1700000000.25;

platform::FontFace face(
    const QString &postScriptName, const QString &family, const QString &style, int weight)
{
    platform::FontFace f;
    f.postScriptName = postScriptName;
    f.familyNames = {family};
    f.styleName = style;
    f.weight = weight;
    return f;
}

// Built once as a function-local static and shared by every conversion. Its one family, Fixture
// Sans, has a Bold member and a Regular member for the font-matching rows.
const platform::FontRegistry &fixtureFonts()
{
    static const platform::FontRegistry fonts({
        face(QStringLiteral("Fixture-Bold"), QStringLiteral("Fixture Sans"), QStringLiteral("Bold"), 200),
        face(
            QStringLiteral("Fixture-Regular"), QStringLiteral("Fixture Sans"), QStringLiteral("Regular"), 80),
    });
    return fonts;
}

// Converts one old preset with Trip as the fallback name, which is used when the old name is not
// text.
QVariantMap convert(const QVariantMap &old)
{
    return KVOldPresetImport::convertOldPreset(QStringLiteral("Trip"), old, now, fixtureFonts());
}

// Returns map with every entry of more added, where a key in more replaces the same key in map.
QVariantMap with(QVariantMap map, const QVariantMap &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Turns the watermark switch on, converts, and returns the first watermark. If the preset has no
// watermarks, the chain of value defaults yields an empty map instead of failing.
QVariantMap convertedWatermark(const QVariantMap &old)
{
    return convert(with({{"addWatermarkKey", true}}, old)).value("watermarks").toList().value(0).toMap();
}

} // namespace

TEST(KVOldPresetImport, ConvertsEachWatermarkValueByItsRule)
{
    // Encoded the same way as the expected textColor, so the colour row compares encoded bytes;
    // the components are red, green, blue and alpha.
    const QByteArray grey = platform::ArchivedColor::encode({0.5f, 0.25f, 1.0f, 0.75f});
    struct Case
    {
        const char *name;
        // Only the old keys under test. convertedWatermark adds the switch, so an empty map still
        // produces one empty watermark.
        QVariantMap old;
        // The whole expected watermark map, so any key written beyond the listed ones fails the
        // row.
        QVariantMap expected;
    };
    // Old kinds 0 and 1 keep their number, kinds 2 and 3 swap to script 3 and date stamp 2, and
    // kinds outside 0 to 3 write no type. The date style is the old index plus one; any other
    // integer gives short, 1, and a text value gives nothing. Blank text is dropped, but other
    // text keeps its spaces. An overlong text is cut to maximumTextLength characters, which is
    // maximumTextLength / 10 copies of the ten-character repeat.
    const Case cases[] = {
        {"nothing but the switch gives an empty watermark", {}, {}},
        {"text stays text", {{"wTypeSelectedIndexKey", 0}}, {{"type", 0}}},
        {"image stays image", {{"wTypeSelectedIndexKey", 1}}, {{"type", 1}}},
        {"old kind 2 is script", {{"wTypeSelectedIndexKey", 2}}, {{"type", 3}}},
        {"old kind 3 is date stamp", {{"wTypeSelectedIndexKey", 3}}, {{"type", 2}}},
        {"kind 4 writes no type", {{"wTypeSelectedIndexKey", 4}}, {}},
        {"kind -1 writes no type", {{"wTypeSelectedIndexKey", -1}}, {}},
        {"blank text is left out", {{"watermarkTextKey", " \n\t "}}, {}},
        {"text keeps its spaces", {{"watermarkTextKey", "  © Harbour "}}, {{"text", "  © Harbour "}}},
        {"a huge text is cut to the longest a watermark holds",
            {{"watermarkTextKey", QStringLiteral("© Harbour ").repeated(1'000'000)}},
            {{"text", QStringLiteral("© Harbour ").repeated(KVWatermark::maximumTextLength / 10)}}},
        {"date style short", {{"dateStampSelectedIndexKey", 0}}, {{"dateStyle", 1}}},
        {"date style medium", {{"dateStampSelectedIndexKey", 1}}, {{"dateStyle", 2}}},
        {"date style long", {{"dateStampSelectedIndexKey", 2}}, {{"dateStyle", 3}}},
        {"date style full", {{"dateStampSelectedIndexKey", 3}}, {{"dateStyle", 4}}},
        {"unknown date style is short", {{"dateStampSelectedIndexKey", 9}}, {{"dateStyle", 1}}},
        {"date style as text is absent", {{"dateStampSelectedIndexKey", "2"}}, {}},
        {"font member by style", {{"fontnameKey", "Fixture Sans"}, {"fontMemberKey", "Bold"}},
            {{"postScriptFontName", "Fixture-Bold"}}},
        {"unknown style falls back to the regular member",
            {{"fontnameKey", "Fixture Sans"}, {"fontMemberKey", "Heavy Oblique"}},
            {{"postScriptFontName", "Fixture-Regular"}}},
        {"family not installed", {{"fontnameKey", "Lucida Grande"}, {"fontMemberKey", "Regular"}}, {}},
        {"family without a member name", {{"fontnameKey", "Fixture Sans"}}, {}},
        {"font size from text", {{"fontsizeKey", "  36pt"}}, {{"fontSize", 36}}},
        {"font size 0 is left out", {{"fontsizeKey", "large"}}, {}},
        {"negative font size is left out", {{"fontsizeKey", "-12"}}, {}},
        {"colour from four components",
            {{"fontcolorRedKey", 0.5}, {"fontcolorGreenKey", 0.25}, {"fontcolorBlueKey", 1},
                {"fontcolorAlphaKey", 0.75}},
            {{"textColor", grey}}},
        {"three components give no colour",
            {{"fontcolorRedKey", 0.5}, {"fontcolorGreenKey", 0.25}, {"fontcolorBlueKey", 1}}, {}},
        {"a component that is not finite gives no colour",
            {{"fontcolorRedKey", qQNaN()}, {"fontcolorGreenKey", 0.25}, {"fontcolorBlueKey", 1},
                {"fontcolorAlphaKey", 0.75}},
            {}},
        {"opacity in percent", {{"opacityKey", 80}}, {{"opacity", 0.8}}},
        {"full opacity", {{"opacityKey", 100}}, {{"opacity", 1.0}}},
        {"opacity over 100 is left out", {{"opacityKey", 150}}, {}},
        {"underline", {{"isUnderLineFontCheckedKey", true}}, {{"isUnderline", true}}},
        {"centre of the position grid", {{"watermarkPositionKeyX", 37}, {"watermarkPositionKeyY", 37}},
            {{"originX", 0.5}, {"originY", 0.5}}},
        // Step 1 gives x 0 and y 1, step 73 gives x 1 and y 0: old files rely on this turn of y.
        {"first step", {{"watermarkPositionKeyX", 1}, {"watermarkPositionKeyY", 1}},
            {{"originX", 0.0}, {"originY", 1.0}}},
        {"last step", {{"watermarkPositionKeyX", 73}, {"watermarkPositionKeyY", 73.0}},
            {{"originX", 1.0}, {"originY", 0.0}}},
        {"x without y", {{"watermarkPositionKeyX", 37}}, {}},
        {"y without x", {{"watermarkPositionKeyY", 37}}, {}},
        {"x beyond the grid", {{"watermarkPositionKeyX", 200}, {"watermarkPositionKeyY", 37}}, {}},
        {"y that is not finite", {{"watermarkPositionKeyX", 37}, {"watermarkPositionKeyY", qInf()}}, {}},
        {"rotation", {{"watermarkRotateAngleKey", -30.5}}, {{"rotationAngle", -30.5}}},
        {"image with its size",
            {{"watermarkImagePathKey", "/pics/logo.png"}, {"watermarkImageWidthKey", 120},
                {"watermarkImageHeightKey", 40}},
            {{"imagePath", "/pics/logo.png"}, {"imageWidth", 120.0}, {"imageHeight", 40.0}}},
        {"image with an unset width",
            {{"watermarkImagePathKey", "/pics/logo.png"}, {"watermarkImageWidthKey", 0},
                {"watermarkImageHeightKey", 40}},
            {{"imagePath", "/pics/logo.png"}, {"imageHeight", 40.0}}},
        {"image side beyond the limit",
            {{"watermarkImagePathKey", "/pics/logo.png"}, {"watermarkImageWidthKey", 90000},
                {"watermarkImageHeightKey", 40}},
            {{"imagePath", "/pics/logo.png"}, {"imageHeight", 40.0}}},
        {"image path without its size", {{"watermarkImagePathKey", "/pics/logo.png"}}, {}},
        {"image data and proportions",
            {{"watermarkImageDataKey", QByteArray("II*\0", 4)}, {"watermarkIsScaleProportionallyKey", false}},
            {{"imageData", QByteArray("II*\0", 4)}, {"constrainsImageProportions", false}}},
    };
    // The position rows fit x = (stepX − 1) / 72 and y = 1 − (stepY − 1) / 72, so step 37 gives 36
    // / 72 = 0.5. Neither coordinate is written unless both are present, finite and on the grid.
    // Opacity is the percentage divided by 100, and only values up to 100 are kept. An image side
    // that is 0 or over the limit is dropped on its own, but a path with no size keys writes
    // nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Font rows: the family and the member name must both be present, a member that is not
        // found falls back to the family's Regular face, and a family that is not installed writes
        // nothing. The font size is read from text and kept only when it is above 0. A colour
        // needs all four components, each finite.
        EXPECT_EQ(convertedWatermark(c.old), c.expected);
    }
}

TEST(KVOldPresetImport, ConvertsTheSettingsThatWereSwitchedOn)
{
    struct Case
    {
        const char *name;
        QVariantMap old;
        QVariantMap expected; ///< the preset without "name" and "creationDate"
    };
    // Resize, optimise and rename are written only when their switch key is true. Format and
    // savePath are written from their own values: format only for output types 1 to 5, and
    // savePath only when it is not empty.
    const Case cases[] = {
        {"nothing on", {{"resizeUnitIndexKey", 3}, {"optimizationLevelKey", 2}, {"renameFileNameKey", "x"}},
            {}},
        {"watermark values without the switch",
            {{"addWatermarkKey", false}, {"wTypeSelectedIndexKey", 1}, {"watermarkTextKey", "©"}}, {}},
        {"resize by width",
            {{"resizeKey", true}, {"resizeUnitIndexKey", 0}, {"resizeWidthKey", "800"},
                {"DontEnlargeWhenResizeByWidth", true}, {"DontEnlargeWhenResizeByHeight", false}},
            {{"resize",
                QVariantMap {
                    {"type", 0}, {"width", 800}, {"percentage", 800}, {"dontEnlargeSmallerImages", true}}}}},
        {"resize by height, flag absent",
            {{"resizeKey", true}, {"resizeUnitIndexKey", 1}, {"resizeHeightKey", "600"}},
            {{"resize", QVariantMap {{"type", 1}, {"height", 600}, {"dontEnlargeSmallerImages", false}}}}},
        {"percentage takes the width field and never keeps small images",
            {{"resizeKey", true}, {"resizeUnitIndexKey", 2}, {"resizeWidthKey", "50"},
                {"DontEnlargeWhenResizeByWidth", true}},
            {{"resize",
                QVariantMap {
                    {"type", 2}, {"width", 50}, {"percentage", 50}, {"dontEnlargeSmallerImages", false}}}}},
        {"old maximum size is byMaxSize",
            {{"resizeKey", true}, {"resizeUnitIndexKey", 3}, {"DontEnlargeWhenResizeMaxSize", true},
                {"DontEnlargeWhenResizeFreeSize", false}},
            {{"resize", QVariantMap {{"type", 4}, {"dontEnlargeSmallerImages", true}}}}},
        {"old free size is freeSize",
            {{"resizeKey", true}, {"resizeUnitIndexKey", 4}, {"DontEnlargeWhenResizeMaxSize", false},
                {"DontEnlargeWhenResizeFreeSize", true}},
            {{"resize", QVariantMap {{"type", 3}, {"dontEnlargeSmallerImages", true}}}}},
        {"unknown resize mode and blank sizes",
            {{"resizeKey", true}, {"resizeUnitIndexKey", 7}, {"resizeWidthKey", "   "},
                {"resizeHeightKey", "0"}},
            {{"resize", QVariantMap {}}}},
        {"optimise level", {{"optimizeKey", true}, {"optimizationLevelKey", 5}},
            {{"optimize", QVariantMap {{"level", 5}}}}},
        {"optimise level 0", {{"optimizeKey", true}, {"optimizationLevelKey", 0}},
            {{"optimize", QVariantMap {{"level", 3}}}}},
        {"optimise level 6", {{"optimizeKey", true}, {"optimizationLevelKey", 6}},
            {{"optimize", QVariantMap {{"level", 3}}}}},
        {"optimise level absent", {{"optimizeKey", true}}, {{"optimize", QVariantMap {{"level", 3}}}}},
        {"rename, suffix, no zeros",
            {{"renameKey", true}, {"renameFileNameKey", "trip"}, {"startNumberKey", " 7"},
                {"zeroCountKey", 0}, {"isSuffixKey", true}},
            {{"rename",
                QVariantMap {{"baseName", "trip"}, {"startingNumber", 7}, {"paddingLengthSelectedIndex", 3},
                    {"digitsPosition", 0}}}}},
        {"rename, prefix, three zeros, empty name and number",
            {{"renameKey", true}, {"renameFileNameKey", ""}, {"startNumberKey", "one"}, {"zeroCountKey", 3},
                {"isSuffixKey", false}},
            {{"rename",
                QVariantMap {{"baseName", ""}, {"startingNumber", 0}, {"paddingLengthSelectedIndex", 0},
                    {"digitsPosition", 1}}}}},
        {"rename, zero count out of range", {{"renameKey", true}, {"zeroCountKey", 4}},
            {{"rename", QVariantMap {}}}},
        {"format unchanged writes nothing", {{"formatTypeKey", 0}}, {}},
        {"format TIFF", {{"formatTypeKey", 5}}, {{"format", QVariantMap {{"outputType", 5}}}}},
        {"format 6 writes nothing", {{"formatTypeKey", 6}}, {}},
        {"output folder", {{"savePathKey", "/home/u/Out"}}, {{"savePath", "/home/u/Out"}}},
        {"empty output folder", {{"savePathKey", ""}}, {}},
    };
    // The old width field fills both width and percentage, while height comes from its own field;
    // zero and blank sizes are dropped. Old modes 0 to 2 keep their number, 3 becomes byMaxSize 4
    // and 4 becomes freeSize 3. Each mode reads its own DontEnlarge flag, where an absent flag
    // means false, and percentage mode is always false. Optimise levels outside 1 to 5, or absent,
    // become 3. The padding index is 3 minus the zero count, and suffix gives digitsPosition 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap preset = convert(c.old);
        // The conversion fills name and creationDate from fallbacks even when the old preset lacks
        // them, as the next test shows, so they are removed to keep each row about settings alone.
        preset.remove("name");
        preset.remove("creationDate");
        // A switch with nothing usable under it still yields an empty section map, as in the
        // unknown resize mode row and the out-of-range zero count row.
        EXPECT_EQ(preset, c.expected);
    }
}

TEST(KVOldPresetImport, NamesDatesAndTheOldDefaultPreset)
{
    // The name and the saved date are copied when the name is text and the date is finite.
    EXPECT_EQ(convert({{"presetCurrentNameKey", "Harbour"}, {"presetSaveDateKey", 1234.5}}),
        (QVariantMap {{"name", "Harbour"}, {"creationDate", 1234.5}}));
    // A non-text name falls back to the name passed to the conversion, and an infinite date falls
    // back to the current time.
    EXPECT_EQ(convert({{"presetCurrentNameKey", 5}, {"presetSaveDateKey", qInf()}}),
        (QVariantMap {{"name", "Trip"}, {"creationDate", now}}));

    // The old default keeps only its date.
    const QVariantMap oldDefault = {{"presetSaveDateKey", 99.0}, {"addWatermarkKey", true},
        {"resizeKey", true}, {"formatTypeKey", 2}, {"presetCurrentNameKey", "Mine"}};
    // The old entry named default preset becomes the key default and keeps only its date, dropping
    // its switched-on settings and its own name Mine. An entry whose value is not a map, here
    // Broken, is skipped.
    const auto presets = KVOldPresetImport::convertOldPresets(
        {{"default preset", oldDefault}, {"Web", QVariantMap {{"optimizeKey", true}}},
            {"Broken", "not a preset"}},
        now, fixtureFonts());
    // QVariantMap keys sort by code unit, so the upper-case Web comes before default.
    EXPECT_EQ(presets.keys(), QStringList({"Web", "default"}));
    EXPECT_EQ(presets.value("default"), (QVariantMap {{"name", "default"}, {"creationDate", 99.0}}));
}

TEST(KVOldPresetImport, APresetNamedLikeTheDefaultWinsOverTheOldDefaultWhateverTheOrder)
{
    const QVariantMap mine = {{"formatTypeKey", 1}, {"presetSaveDateKey", 5.0}};
    const QVariantMap oldDefault = {{"presetSaveDateKey", 1.0}};
    // Both spellings end up under the lower-case key default, and their own format setting
    // replaces the old default entry.
    for (const QString &name : {QStringLiteral("default"), QStringLiteral("Default")}) {
        SCOPED_TRACE(name.toStdString());
        const auto presets = KVOldPresetImport::convertOldPresets(
            {{name, mine}, {"default preset", oldDefault}}, now, fixtureFonts());
        EXPECT_EQ(presets.keys(), QStringList({"default"}));
        EXPECT_EQ(presets.value("default").value("format"), (QVariantMap {{"outputType", 1}}));
    }
}

TEST(KVOldPresetImport, NumbersKeepTheirKindInTheStoreFile)
{
    const QVariantMap preset = convert({{"addWatermarkKey", true}, {"opacityKey", 100}, {"fontsizeKey", "12"},
        {"renameKey", true}, {"startNumberKey", "3"}});
    // The preset is written to property-list XML and read back, so the checks cover the types the
    // store file records and not only the in-memory variants.
    const auto xml = platform::PropertyList::toXml(preset);
    ASSERT_TRUE(xml);
    const QVariantMap read = platform::PropertyList::fromXml(*xml)->toMap();
    const QVariantMap watermark = read.value("watermarks").toList().value(0).toMap();
    // Opacity 100 becomes 1.0 and must stay a real number, while integers parsed from text must
    // read back as 64-bit integers.
    EXPECT_EQ(watermark.value("opacity").typeId(), QMetaType::Double);
    EXPECT_EQ(watermark.value("fontSize").typeId(), QMetaType::LongLong);
    EXPECT_EQ(read.value("rename").toMap().value("startingNumber").typeId(), QMetaType::LongLong);
    EXPECT_EQ(read.value("creationDate").typeId(), QMetaType::Double);
}

TEST(KVOldPresetImport, TextNumbersAreReadAsTheOldApplicationReadThem)
{
    // Leading whitespace is skipped, one optional sign is taken, and digits are read until the
    // first non-digit, with the result clamped to the 32-bit range. No digit right after the sign
    // gives 0, so "- 5", with its space, gives 0.
    const struct
    {
        const char *text;
        qint32 value;
    } cases[] = {
        {"42", 42},
        {"  -17px", -17},
        {"+8", 8},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"\n\t12", 12},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"2147483647", 2147483647},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KVOldPresetImport::integerValueOfText(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(KVOldPresetImport, TheOldStoreIsOfferedOnlyWhenItHoldsTwoPresets)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("presets.plist"));
    // readOldStore returns an empty optional for a missing file, for a store with one entry and
    // for a damaged file, and it returns the dictionary once there are two entries.
    EXPECT_FALSE(KVOldPresetImport::readOldStore(path)) << "missing";

    ASSERT_TRUE(platform::PropertyList::writeFile(QVariantMap {{"default preset", QVariantMap {}}}, path));
    EXPECT_FALSE(KVOldPresetImport::readOldStore(path)) << "one entry";

    ASSERT_TRUE(platform::PropertyList::writeFile(
        QVariantMap {{"default preset", QVariantMap {}}, {"Web", QVariantMap {}}}, path));
    EXPECT_EQ(KVOldPresetImport::readOldStore(path)->size(), 2);

    // Truncated XML whose dict is never closed, so parsing fails; the damaged case must also log a
    // message containing cannot be read.
    dir.write(QStringLiteral("presets.plist"), "<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    testsupport::MessageCapture capture;
    EXPECT_FALSE(KVOldPresetImport::readOldStore(path)) << "damaged";
    EXPECT_TRUE(capture.contains(QStringLiteral("cannot be read")));
}

TEST(KVOldPresetImport, ImportAddsToTheStoreAndNeverReplacesAPresetTheUserHas)
{
    testsupport::TempDir dir;
    platform::UserDefaults defaults {QString()};
    const QString folder = dir.file(QStringLiteral("Korvane2"));
    // The user's current store already holds default and Web, and it is saved before the import
    // runs.
    KVPresetStore existing(folder, defaults);
    existing.setPreset(
        QStringLiteral("default"), {{"name", "default"}, {"creationDate", 1.0}, {"savePath", "/mine"}});
    existing.setPreset(QStringLiteral("Web"), {{"name", "Web"}, {"creationDate", 2.0}, {"metadata", 3}});
    ASSERT_TRUE(existing.savePresets());

    // The imported set collides with both existing names and adds Print.
    const auto imported = KVOldPresetImport::convertOldPresets(
        {{"default preset", QVariantMap {{"presetSaveDateKey", 9.0}}},
            {"Web", QVariantMap {{"formatTypeKey", 2}}}, {"Print", QVariantMap {{"formatTypeKey", 5}}}},
        now, fixtureFonts());
    // A second store on the same folder, so the merge has to start from the saved file rather than
    // from the first store's memory.
    KVPresetStore store(folder, defaults);
    ASSERT_TRUE(store.addImportedPresets(imported));

    const QVariantMap file = platform::PropertyList::readFile(folder + "/presets.plist")->toMap();
    // Only Print is new. Web and default still equal the user's versions, so an import never
    // overwrites a name that already exists.
    EXPECT_EQ(file.keys(), QStringList({"Print", "Web", "default"}));
    EXPECT_EQ(file.value("Web"), existing.presetsDictionary().value("Web"));
    EXPECT_EQ(file.value("default"), existing.presetsDictionary().value("default"));
    EXPECT_EQ(file.value("Print").toMap().value("format"), (QVariantMap {{"outputType", 5}}));
}

TEST(KVOldPresetImport, AnUnreadableStoreIsCopiedAsideBeforeTheImportIsWritten)
{
    testsupport::TempDir dir;
    platform::UserDefaults defaults {QString()};
    // An unclosed dict makes the existing store unreadable.
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><dict><key>Mine</key><dict>";
    dir.write(QStringLiteral("Korvane2/presets.plist"), damaged);
    KVPresetStore store(dir.file(QStringLiteral("Korvane2")), defaults);
    testsupport::MessageCapture capture;
    ASSERT_TRUE(store.addImportedPresets({{"Print", QVariantMap {{"name", "Print"}}}}));

    // Before the import is written, the damaged file is copied to a sibling named
    // presets.plist.unreadable- plus a suffix. Exactly one such copy must exist, and it must hold
    // the original bytes unchanged.
    const QStringList aside =
        QDir(dir.file(QStringLiteral("Korvane2"))).entryList({QStringLiteral("presets.plist.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile copy(dir.file(QStringLiteral("Korvane2/") + aside.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    // The store file is then written with the imported preset alone, since nothing could be read
    // from the damaged one.
    EXPECT_EQ(platform::PropertyList::readFile(store.storeFilePath().value())->toMap().keys(),
        QStringList({"Print"}));
}
