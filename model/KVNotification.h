#pragma once

#include "model/RawEnum.h"

/// Names of the notifications on which changes travel through the application. The raw string
/// of each case is the notification's name.
enum class KVNotification {
    selectedSettingsDidChange,
    userDidAddWatermark,
    userDidChangeWatermarkType,
    userDidDeleteWatermark,
    bulkSettingsDidChange,
    graphicBoundsDidChange,
    graphicDidChange,
    userDidClickOnGraphic,
    userDidClickOnBackground,
    userDidClickOnScriptWatermark,
    watermarkSettingsDidChange,
    fontListDidFinishBuilding,
    settingsScrollViewDidScroll,
    mainEditorWindowDidChangeScreen,
};

template<>
struct StringEnumTraits<KVNotification>
{
    static constexpr std::array raw = {
        "selectedSettingsDidChange",
        "userDidAddWatermark",
        "userDidChangeWatermarkType",
        "userDidDeleteWatermark",
        "bulkSettingsDidChange",
        "graphicBoundsDidChange",
        "graphicDidChange",
        "userDidClickOnGraphic",
        "userDidClickOnBackground",
        "userDidClickOnScriptWatermark",
        "watermarkSettingsDidChange",
        "fontListDidFinishBuilding",
        "settingsScrollViewDidScroll",
        "mainEditorWindowDidChangeScreen",
    };
};

/// Keys of the user info that notifications carry.
enum class KVNotificationUserInfoKeys {
    selectedGraphicIndex, ///< index of the clicked graphic in the watermark list
    changeType, ///< raw string of a KVWatermarkChangeType
    rotationAngle, ///< rotation angle of the clicked script watermark
};

template<>
struct StringEnumTraits<KVNotificationUserInfoKeys>
{
    static constexpr std::array raw = {"selectedGraphicIndex", "changeType", "rotationAngle"};
};

/// What changed in a watermark; sent as the "changeType" of "watermarkSettingsDidChange".
enum class KVWatermarkChangeType {
    typeChanged,
    relativePositionChanged,
    rotationAngleChanged,
    fontChanged,
    fontSizeChanged,
    fontColorChanged,
    underlineStyleChanged,
    opacityChanged,
    textChanged,
    imagePathChanged,
    imageWidthChanged,
    imageHeightChanged,
    constrainProportionsStateChanged,
    dateStyleChanged,
    proportionalToImageStateChanged,
};

template<>
struct StringEnumTraits<KVWatermarkChangeType>
{
    static constexpr std::array raw = {
        "typeChanged",
        "relativePositionChanged",
        "rotationAngleChanged",
        "fontChanged",
        "fontSizeChanged",
        "fontColorChanged",
        "underlineStyleChanged",
        "opacityChanged",
        "textChanged",
        "imagePathChanged",
        "imageWidthChanged",
        "imageHeightChanged",
        "constrainProportionsStateChanged",
        "dateStyleChanged",
        "proportionalToImageStateChanged",
    };
};
