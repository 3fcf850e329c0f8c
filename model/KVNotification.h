#pragma once

#include "model/RawEnum.h"

#include <QVariant>

#include <optional>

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
    changeType, ///< the KVWatermarkChangeType itself, as a typed value
    rotationAngle, ///< rotation angle of the clicked script watermark
};

template<>
struct StringEnumTraits<KVNotificationUserInfoKeys>
{
    static constexpr std::array raw = {"selectedGraphicIndex", "changeType", "rotationAngle"};
};

/// What changed in a watermark; sent as the "changeType" of "watermarkSettingsDidChange", as the
/// enumeration value itself (`watermarkChangeUserInfo`, `watermarkChangeType`).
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

/// The user info of "watermarkSettingsDidChange": "changeType" holding the kind of change.
inline QVariantMap watermarkChangeUserInfo(KVWatermarkChangeType change)
{
    return {{rawValue(KVNotificationUserInfoKeys::changeType), QVariant::fromValue(change)}};
}

/// The kind of change a "watermarkSettingsDidChange" user info holds; none without one.
inline std::optional<KVWatermarkChangeType> watermarkChangeType(const QVariantMap &userInfo)
{
    const QVariant value = userInfo.value(rawValue(KVNotificationUserInfoKeys::changeType));
    if (value.metaType() != QMetaType::fromType<KVWatermarkChangeType>())
        return std::nullopt;
    return value.value<KVWatermarkChangeType>();
}
