/*
 * Tests five settings types, each built fresh in every test, so no state is shared. The tests
 * check the default values, and that switching a setting off resets its fields each time, even
 * when it is already off. Switching a setting on restores nothing. resetToDefaults resets the
 * fields but leaves the enabling flag as it was. The tests also cover when resize settings count
 * as correct, and how the rename name behaves as a nullable string.
 */
#include "model/KVFormatSettings.h"
#include "model/KVMetadataSettings.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVRenameSettings.h"
#include "model/KVResizeSettings.h"

#include <gtest/gtest.h>

TEST(Settings, NewObjectsHoldTheirDefaults)
{
    const KVResizeSettings resize;
    EXPECT_FALSE(resize.isResizeEnabled());
    EXPECT_EQ(resize.resizeType, KVResizeType::byWidth);
    // width, height and percentage are optional, and `||` tests presence, so this asserts that all
    // three are absent.
    EXPECT_FALSE(resize.width || resize.height || resize.percentage);
    EXPECT_FALSE(resize.dontEnlargeSmallerImages);
    // The default type is byWidth with no width, so the settings are not correct.
    EXPECT_FALSE(resize.isCorrect());

    const KVOptimizeSettings optimize;
    EXPECT_FALSE(optimize.isOptimizeEnabled());
    // Level 3 is the `third` level that switching off restores further down.
    EXPECT_EQ(rawValue(optimize.optimizeLevel), 3);

    const KVFormatSettings format;
    EXPECT_FALSE(format.isFormatEnabled());
    EXPECT_EQ(format.fileType, KVFormatSettings::KVOutputType::dontChange);
    EXPECT_TRUE(format.keepOriginalQuality);
    EXPECT_EQ(format.quality, 80);

    const KVMetadataSettings metadata;
    EXPECT_FALSE(metadata.isMetadataEnabled());
    EXPECT_EQ(metadata.metadataOptions.rawValue, 7);

    const KVRenameSettings rename;
    EXPECT_FALSE(rename.isRenameEnabled());
    // name and startingNumber are also optional and start absent.
    EXPECT_FALSE(rename.name || rename.startingNumber);
    EXPECT_EQ(rename.numberFormat, KVRenameSettings::KVNumberFormat::fourDigits);
    EXPECT_EQ(rename.digitsPosition, KVRenameSettings::KVDigitsPosition::suffix);
    // A static limit of 230, not a per-object setting.
    EXPECT_EQ(KVRenameSettings::baseNameMaxLength(), 230);
}

TEST(Settings, SwitchingOffResetsEveryFieldEveryTime)
{
    KVResizeSettings resize;
    resize.setIsResizeEnabled(true);
    resize.resizeType = KVResizeType::percentage;
    resize.width = 800;
    resize.percentage = 50;
    resize.dontEnlargeSmallerImages = true;
    resize.setIsResizeEnabled(false);
    EXPECT_EQ(resize.resizeType, KVResizeType::byWidth);
    EXPECT_FALSE(resize.width || resize.percentage || resize.dontEnlargeSmallerImages);
    resize.width = 10;
    // Switching off a setting that is already off still resets it, so the width set just above is
    // cleared.
    resize.setIsResizeEnabled(false); // already off: resets again
    EXPECT_FALSE(resize.width);
    resize.setIsResizeEnabled(true); // switching on restores nothing
    EXPECT_FALSE(resize.width);

    KVOptimizeSettings optimize;
    optimize.setIsOptimizeEnabled(true);
    optimize.optimizeLevel = KVOptimizeSettings::KVOptimizationLevel::fifth;
    // Switching on a setting that is already on keeps the chosen level.
    optimize.setIsOptimizeEnabled(true);
    EXPECT_EQ(optimize.optimizeLevel, KVOptimizeSettings::KVOptimizationLevel::fifth);
    optimize.setIsOptimizeEnabled(false);
    EXPECT_EQ(optimize.optimizeLevel, KVOptimizeSettings::KVOptimizationLevel::third);

    KVFormatSettings format;
    format.setIsFormatEnabled(true);
    format.quality = 50;
    format.keepOriginalQuality = false;
    format.fileType = KVFormatSettings::KVOutputType::PNG;
    format.setIsFormatEnabled(false);
    EXPECT_EQ(format.quality, 80);
    EXPECT_TRUE(format.keepOriginalQuality);
    EXPECT_EQ(format.fileType, KVFormatSettings::KVOutputType::dontChange);

    KVMetadataSettings metadata;
    metadata.setIsMetadataEnabled(true);
    // Options constructed from the raw bits 1.
    metadata.metadataOptions = KVMetadataSettings::KVMetadataOptions(1);
    metadata.setIsMetadataEnabled(false);
    EXPECT_EQ(metadata.metadataOptions.rawValue, 7);

    KVRenameSettings rename;
    rename.setIsRenameEnabled(true);
    rename.name = QStringLiteral("Trip");
    rename.startingNumber = 5;
    rename.numberFormat = KVRenameSettings::KVNumberFormat::oneDigit;
    rename.digitsPosition = KVRenameSettings::KVDigitsPosition::prefix;
    rename.setIsRenameEnabled(false);
    EXPECT_FALSE(rename.name || rename.startingNumber);
    EXPECT_EQ(rename.numberFormat, KVRenameSettings::KVNumberFormat::fourDigits);
    EXPECT_EQ(rename.digitsPosition, KVRenameSettings::KVDigitsPosition::suffix);
}

// resetToDefaults restores field values but never changes isXEnabled, in either direction.
TEST(Settings, ResetToDefaultsKeepsTheEnablingFlag)
{
    KVFormatSettings format;
    format.setIsFormatEnabled(true);
    format.quality = 50;
    format.resetToDefaults();
    EXPECT_TRUE(format.isFormatEnabled());
    EXPECT_EQ(format.quality, 80);

    // A disabled object stays disabled, so reset does not turn the setting on.
    KVFormatSettings off;
    off.resetToDefaults();
    EXPECT_FALSE(off.isFormatEnabled());

    KVResizeSettings resize;
    resize.setIsResizeEnabled(true);
    resize.height = 5;
    resize.resetToDefaults();
    EXPECT_TRUE(resize.isResizeEnabled());
    EXPECT_FALSE(resize.height);

    KVMetadataSettings metadata;
    metadata.setIsMetadataEnabled(true);
    // Raw bits 0 are replaced by all() after the reset.
    metadata.metadataOptions = KVMetadataSettings::KVMetadataOptions(0);
    metadata.resetToDefaults();
    EXPECT_TRUE(metadata.isMetadataEnabled());
    EXPECT_EQ(metadata.metadataOptions, KVMetadataSettings::KVMetadataOptions::all());

    KVRenameSettings rename;
    rename.setIsRenameEnabled(true);
    rename.name = QStringLiteral("x");
    rename.resetToDefaults();
    EXPECT_TRUE(rename.isRenameEnabled());
    EXPECT_FALSE(rename.name);
}

// isCorrect checks only that the fields the type needs are present. byWidth needs width, byHeight
// needs height, and percentage needs percentage; freeSize and byMaxSize need both width and
// height. Fields the type does not use do not help, as the byWidth row with height and percentage
// shows.
TEST(Settings, ResizeIsCorrectWhenTheNeededDimensionsArePresent)
{
    struct Case
    {
        KVResizeType type;
        std::optional<qint64> width, height, percentage;
        bool correct;
    };
    // A named nullopt keeps the table rows short.
    const std::nullopt_t none = std::nullopt;
    const Case cases[] = {
        {KVResizeType::byWidth, none, none, none, false},
        {KVResizeType::byWidth, 800, none, none, true},
        {KVResizeType::byWidth, none, 600, 50, false},
        {KVResizeType::byWidth, 0, none, none, true}, // only presence counts
        {KVResizeType::byWidth, -5, none, none, true},
        {KVResizeType::byHeight, 800, none, none, false},
        {KVResizeType::byHeight, none, 600, none, true},
        {KVResizeType::percentage, 800, 600, none, false},
        {KVResizeType::percentage, none, none, 50, true},
        {KVResizeType::freeSize, 800, none, none, false},
        {KVResizeType::freeSize, 800, 600, none, true},
        {KVResizeType::byMaxSize, none, 600, none, false},
        {KVResizeType::byMaxSize, 800, 600, none, true},
    };
    for (const Case &c : cases) {
        KVResizeSettings resize;
        resize.resizeType = c.type;
        resize.width = c.width;
        resize.height = c.height;
        resize.percentage = c.percentage;
        // The raw type value is printed to identify a failing row; several rows share a type.
        EXPECT_EQ(resize.isCorrect(), c.correct) << rawValue(c.type);
    }
}

TEST(Settings, RenameNameAsANullableString)
{
    KVRenameSettings rename;
    // With no name set, nameObject gives a null string.
    EXPECT_TRUE(rename.nameObject().isNull());
    rename.setNameObject(QStringLiteral("Holiday"));
    EXPECT_EQ(rename.name, QStringLiteral("Holiday"));
    // A null QString clears the optional name.
    rename.setNameObject(QString());
    EXPECT_FALSE(rename.name);
    // An empty but non-null string is stored as a present name.
    rename.setNameObject(QStringLiteral(""));
    EXPECT_TRUE(rename.name); // an empty name is a name
}
