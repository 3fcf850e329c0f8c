/*
 * Names the keys of a preset dictionary, the keys of the old preset format read during import, the
 * store's file name and the key of the default preset. Each enum is paired with a StringEnumTraits
 * array holding the strings actually stored, so other code names a key by its enumerator rather
 * than by a literal.
 */
#pragma once

#include "model/RawEnum.h"

/// Keys of one preset dictionary in the preset store.
enum class KVPresetKeys {
    name,
    creationDate,
    savePath,
    watermarks,
    resize,
    optimize,
    rename,
    metadata,
    format,
};

// Each string stands at the position of its enumerator, nine of each, so adding, removing or
// reordering a key means changing both lists together.
template<>
struct StringEnumTraits<KVPresetKeys>
{
    static constexpr std::array raw = {
        "name",
        "creationDate",
        "savePath",
        "watermarks",
        "resize",
        "optimize",
        "rename",
        "metadata",
        "format",
    };
};

/// Keys of the old preset format, read only when old presets are imported.
enum class KVPresetOldKeys {
    resizeUnitIndex,
    resizeWidth,
    resizeHeight,
    dontEnlargeWhenResizeByWidth,
    dontEnlargeWhenResizeByHeight,
    dontEnlargeWhenResizeMaxSize,
    dontEnlargeWhenResizeFreeSize,
    watermarkTypeSelectedIndex,
    watermarkText,
    fontName,
    fontMember,
    fontSize,
    textColorComponentRed,
    textColorComponentGreen,
    textColorComponentBlue,
    textColorComponentAlpha,
    underlineText,
    opacity,
    watermarkOriginX,
    watermarkOriginY,
    watermarkImageWidth,
    watermarkImageHeight,
    watermarkImagePath,
    watermarkImageData,
    watermarkConstrainProportions,
    watermarkRotationAngle,
    dateStyleSelectedIndex,
    savePath,
    optimizationSelectedIndex,
    optimizationLevel,
    renameBaseName,
    renameIsSuffix,
    renameZeroCountSelectedIndex,
    renameStartNumber,
    formatTypeSelectedIndex,
    watermarkEnabled,
    resizeEnabled,
    optimizationEnabled,
    renameEnabled,
    creationDate,
    name,
};

template<>
struct StringEnumTraits<KVPresetOldKeys>
{
    // The old strings do not follow the enumerator names, for example "fontcolorRedKey" for
    // textColorComponentRed and "presetCurrentNameKey" for name. They are matched exactly as
    // written, and the 41 strings keep the order of the 41 enumerators.
    static constexpr std::array raw = {
        "resizeUnitIndexKey",
        "resizeWidthKey",
        "resizeHeightKey",
        "DontEnlargeWhenResizeByWidth",
        "DontEnlargeWhenResizeByHeight",
        "DontEnlargeWhenResizeMaxSize",
        "DontEnlargeWhenResizeFreeSize",
        "wTypeSelectedIndexKey",
        "watermarkTextKey",
        "fontnameKey",
        "fontMemberKey",
        "fontsizeKey",
        "fontcolorRedKey",
        "fontcolorGreenKey",
        "fontcolorBlueKey",
        "fontcolorAlphaKey",
        "isUnderLineFontCheckedKey",
        "opacityKey",
        "watermarkPositionKeyX",
        "watermarkPositionKeyY",
        "watermarkImageWidthKey",
        "watermarkImageHeightKey",
        "watermarkImagePathKey",
        "watermarkImageDataKey",
        "watermarkIsScaleProportionallyKey",
        "watermarkRotateAngleKey",
        "dateStampSelectedIndexKey",
        "savePathKey",
        "optimizationSelectedIndexKey",
        "optimizationLevelKey",
        "renameFileNameKey",
        "isSuffixKey",
        "zeroCountKey",
        "startNumberKey",
        "formatTypeKey",
        "addWatermarkKey",
        "resizeKey",
        "optimizeKey",
        "renameKey",
        "presetSaveDateKey",
        "presetCurrentNameKey",
    };
};

/// File name of the preset store.
inline QString presetsFileName()
{
    // The store joins this to its application folder to form the path it reads and writes.
    return QStringLiteral("presets.plist");
}
/// Key under which the default preset is stored.
inline QString defaultPresetKey()
{
    // Serves both as the map key and as the stored name of the preset that loading creates when it
    // is missing. The user sees that preset under a localised title instead.
    return QStringLiteral("default");
}
