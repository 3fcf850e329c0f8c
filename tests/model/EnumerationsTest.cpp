/*
 * Pins the raw values of the model's enumerations, which are the spellings and numbers kept in
 * preset files and user defaults and passed in notifications. String-backed enums are checked
 * against their full list of expected strings. Integer-backed ones are checked against a first and
 * last raw value, with spot checks through rawValue and fromRawValue. Lookups by raw value are
 * exact and case-sensitive. The metadata option set is tested as a bit set over rawValue, where
 * union, intersection, difference, insert, remove and update act as set algebra and keep bits
 * outside the named members.
 */
#include "model/KVFileUTI.h"
#include "model/KVFormatSettings.h"
#include "model/KVMetadataSettings.h"
#include "model/KVNotification.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVPresetKeys.h"
#include "model/KVRenameSettings.h"
#include "model/KVResizeSettings.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/KVWatermarkKeys.h"

#include "support/RawEnumExpectations.h"

#include <gtest/gtest.h>

// Each call gives the complete list of raw strings expected for one enumeration, so changing any
// spelling that stored data depends on makes this test fail.
TEST(Enumerations, StringRawValues)
{
    testsupport::expectRawStrings<KVNotification>({"selectedSettingsDidChange", "userDidAddWatermark",
        "userDidChangeWatermarkType", "userDidDeleteWatermark", "bulkSettingsDidChange",
        "graphicBoundsDidChange", "graphicDidChange", "userDidClickOnGraphic", "userDidClickOnBackground",
        "userDidClickOnScriptWatermark", "watermarkSettingsDidChange", "fontListDidFinishBuilding",
        "settingsScrollViewDidScroll", "mainEditorWindowDidChangeScreen"});
    testsupport::expectRawStrings<KVNotificationUserInfoKeys>(
        {"selectedGraphicIndex", "changeType", "rotationAngle"});
    testsupport::expectRawStrings<KVWatermarkChangeType>({"typeChanged", "relativePositionChanged",
        "rotationAngleChanged", "fontChanged", "fontSizeChanged", "fontColorChanged", "underlineStyleChanged",
        "opacityChanged", "textChanged", "imagePathChanged", "imageWidthChanged", "imageHeightChanged",
        "constrainProportionsStateChanged", "dateStyleChanged", "proportionalToImageStateChanged"});
    testsupport::expectRawStrings<KVWatermarkDefaultsKeys>({"type", "opacity", "originX", "originY",
        "rotationAngle", "adjustsSizeProportionally", "isProportionalToWidth", "sizeProportion", "text",
        "postScriptFontName", "fontSize", "textColor", "isUnderline", "dateStyle", "imagePath", "imageWidth",
        "imageHeight", "imageData", "constrainsImageProportions"});
    // File types are written as full type identifier strings, not as short extensions.
    testsupport::expectRawStrings<KVFileUTI>({"public.jpeg", "public.png", "com.compuserve.gif",
        "public.tiff", "com.microsoft.bmp", "public.heic"});
    testsupport::expectRawStrings<KVPresetKeys>({"name", "creationDate", "savePath", "watermarks", "resize",
        "optimize", "rename", "metadata", "format"});
    // The old preset keys keep their mixed capitalisation, such as the leading capital of the
    // DontEnlarge keys, because the old-preset import looks values up by these exact strings.
    testsupport::expectRawStrings<KVPresetOldKeys>({"resizeUnitIndexKey", "resizeWidthKey", "resizeHeightKey",
        "DontEnlargeWhenResizeByWidth", "DontEnlargeWhenResizeByHeight", "DontEnlargeWhenResizeMaxSize",
        "DontEnlargeWhenResizeFreeSize", "wTypeSelectedIndexKey", "watermarkTextKey", "fontnameKey",
        "fontMemberKey", "fontsizeKey", "fontcolorRedKey", "fontcolorGreenKey", "fontcolorBlueKey",
        "fontcolorAlphaKey", "isUnderLineFontCheckedKey", "opacityKey", "watermarkPositionKeyX",
        "watermarkPositionKeyY", "watermarkImageWidthKey", "watermarkImageHeightKey", "watermarkImagePathKey",
        "watermarkImageDataKey", "watermarkIsScaleProportionallyKey", "watermarkRotateAngleKey",
        "dateStampSelectedIndexKey", "savePathKey", "optimizationSelectedIndexKey", "optimizationLevelKey",
        "renameFileNameKey", "isSuffixKey", "zeroCountKey", "startNumberKey", "formatTypeKey",
        "addWatermarkKey", "resizeKey", "optimizeKey", "renameKey", "presetSaveDateKey",
        "presetCurrentNameKey"});
    testsupport::expectRawStrings<KVUserDefaultsKeys>(
        {"SendStatistics", "currentPresetName", "showSidebar", "dontAskAgainDiscardPresetChanges",
            "dontAskAgainDiscardPresetChangesBeforeQuitting", "dontAskAgainClearGallery",
            "dontAskAgainReplacePreset", "KVHasLaunchedBefore", "welcomeWindowWasShown",
            "watermarkQuickTourWasShown", "maxConcurrentOperationCount", "useSoftwareRenderer", "cmEnabled"});
    testsupport::expectRawStrings<KVResizeSettings::KVResizeDefaultsKeys>(
        {"type", "width", "height", "percentage", "dontEnlargeSmallerImages"});
    testsupport::expectRawStrings<KVOptimizeSettings::KVOptimizeDefaultsKeys>({"level"});
    testsupport::expectRawStrings<KVFormatSettings::KVFormatDefaultsKeys>(
        {"outputType", "keepOriginalQuality", "quality"});
    testsupport::expectRawStrings<KVRenameSettings::KVRenameDefaultsKeys>(
        {"baseName", "startingNumber", "paddingLengthSelectedIndex", "digitsPosition"});
}

// expectRawIntegers takes the lowest and highest raw value expected, and the spot checks below tie
// named cases to particular numbers within those ranges.
TEST(Enumerations, IntegerRawValues)
{
    testsupport::expectRawIntegers<KVWatermarkType>(0, 3);
    testsupport::expectRawIntegers<KVResizeType>(0, 4);
    // Optimisation levels start at 1, not 0, so raw 3 is the case named third.
    testsupport::expectRawIntegers<KVOptimizeSettings::KVOptimizationLevel>(1, 5);
    testsupport::expectRawIntegers<KVFormatSettings::KVOutputType>(0, 5);
    testsupport::expectRawIntegers<KVRenameSettings::KVNumberFormat>(0, 3);
    testsupport::expectRawIntegers<KVRenameSettings::KVDigitsPosition>(0, 1);

    EXPECT_EQ(fromRawValue<KVOptimizeSettings::KVOptimizationLevel>(3),
        KVOptimizeSettings::KVOptimizationLevel::third);
    EXPECT_EQ(rawValue(KVOptimizeSettings::KVOptimizationLevel::third), 3);
    // Output type 0 is dontChange, and the old-preset import writes no format setting for it.
    EXPECT_EQ(fromRawValue<KVFormatSettings::KVOutputType>(0), KVFormatSettings::KVOutputType::dontChange);
    // Script is raw 3 although it was kind 2 in old presets, so the import swaps old kinds 2 and
    // 3.
    EXPECT_EQ(rawValue(KVWatermarkType::script), 3);
    EXPECT_EQ(rawValue(KVResizeType::byMaxSize), 4);
    EXPECT_EQ(rawValue(KVRenameSettings::KVDigitsPosition::prefix), 1);
}

TEST(Enumerations, SpelledExactlyAsStored)
{
    // fromRawValue returns an optional. The full identifier finds jpeg, while the bare extension
    // and the upper-case spelling both find nothing.
    EXPECT_EQ(fromRawValue<KVFileUTI>(u"public.jpeg"), KVFileUTI::jpeg);
    EXPECT_EQ(fromRawValue<KVFileUTI>(u"jpeg"), std::nullopt);
    EXPECT_EQ(fromRawValue<KVFileUTI>(u"PUBLIC.JPEG"), std::nullopt);
    // Old keys are looked up by raw value, not by case name: the lower-case spelling of the case
    // name fails and the stored capitalised spelling succeeds.
    EXPECT_EQ(fromRawValue<KVPresetOldKeys>(u"dontEnlargeWhenResizeByWidth"), std::nullopt);
    EXPECT_EQ(fromRawValue<KVPresetOldKeys>(u"DontEnlargeWhenResizeByWidth"),
        KVPresetOldKeys::dontEnlargeWhenResizeByWidth);
    EXPECT_EQ(presetsFileName(), QStringLiteral("presets.plist"));
    EXPECT_EQ(defaultPresetKey(), QStringLiteral("default"));
    // Only one user-defaults key carries the prefix.
    int prefixed = 0;
    // startsWith yields a bool that adds as 0 or 1, and among the expected user-defaults strings
    // only KVHasLaunchedBefore matches.
    for (KVUserDefaultsKeys key : allCases<KVUserDefaultsKeys>())
        prefixed += rawValue(key).startsWith(QStringLiteral("KV"));
    EXPECT_EQ(prefixed, 1);
}

// KVMetadataOptions acts as a bit set over rawValue, with three named members whose union is 7.
TEST(MetadataOptions, SetOperations)
{
    using Options = KVMetadataSettings::KVMetadataOptions;
    const Options gps = Options::gps(), camera = Options::camera(), copyright = Options::copyright();
    EXPECT_EQ(Options::all().rawValue, 7);
    EXPECT_EQ(Options::all(), gps.unionWith(camera).unionWith(copyright));

    // Each row holds two raw values and the expected results. For 7 and 2: union 7|2 = 7,
    // intersection 7&2 = 2, symmetric difference 7^2 = 5 and subtraction 7&~2 = 5.
    struct Case
    {
        qint64 a, b, unionValue, intersection, symmetric, subtracting;
        bool aContainsB, aSubsetOfB, disjoint;
    };
    // In the 0 and 0 row the empty set contains itself, is a subset of itself and is disjoint from
    // itself. In the 15 and 7 row, bit 8 lies outside all() and survives every operation; for
    // example the symmetric difference is 15^7 = 8.
    const Case cases[] = {
        {7, 2, 7, 2, 5, 5, true, false, false}, {1, 6, 7, 0, 7, 1, false, false, true},
        {0, 0, 0, 0, 0, 0, true, true, true}, {3, 7, 7, 3, 4, 0, false, true, false},
        {15, 7, 15, 7, 8, 8, true, false, false}, // unknown bits are kept
    };
    for (const Case &c : cases) {
        const Options a(c.a), b(c.b);
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(a.unionWith(b).rawValue, c.unionValue);
        EXPECT_EQ(a.intersection(b).rawValue, c.intersection);
        EXPECT_EQ(a.symmetricDifference(b).rawValue, c.symmetric);
        EXPECT_EQ(a.subtracting(b).rawValue, c.subtracting);
        EXPECT_EQ(a.contains(b), c.aContainsB);
        EXPECT_EQ(a.isSubset(b), c.aSubsetOfB);
        EXPECT_EQ(a.isDisjoint(b), c.disjoint);
    }
    EXPECT_TRUE(Options(0).isEmpty());
    EXPECT_FALSE(gps.isEmpty());

    // remove returns the member it took out, or nullopt when nothing was present. insert returns
    // whether it added anything, paired with the member. Removing camera from 7 leaves 5, so
    // camera is bit 2.
    Options options = Options::all();
    EXPECT_EQ(options.remove(camera), camera);
    EXPECT_EQ(options.rawValue, 5);
    EXPECT_EQ(options.remove(camera), std::nullopt);
    EXPECT_EQ(options.insert(camera), std::make_pair(true, camera));
    EXPECT_EQ(options.insert(camera), std::make_pair(false, camera));
    EXPECT_EQ(options.rawValue, 7);

    // update returns nullopt when every bit of the argument was new, and otherwise the overlap
    // already held. Starting from 3, update with 6 returns 3&6 = 2, which is camera, and leaves 7.
    Options some(1);
    EXPECT_EQ(some.update(camera), std::nullopt);
    EXPECT_EQ(some.rawValue, 3);
    EXPECT_EQ(some.update(Options(6)), camera);
    EXPECT_EQ(some.rawValue, 7);
}
