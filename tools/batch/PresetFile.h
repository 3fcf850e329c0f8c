#pragma once

#include "model/KVSettings.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace batchdriver {

/// The preset under `key` in the preset store `file` (the format of "presets.plist"); none, with
/// a message in `problem` that says what is wrong with the file, when there is no such preset.
std::optional<QVariantMap> readPreset(const QString &file, const QString &key, QString *problem);

/// The settings a preset holds, read as the application reads a preset it applies; a relative path
/// of an image watermark is taken relative to `presetFile`'s folder.
KVSettings settingsFromPreset(const QVariantMap &preset, const QString &presetFile);

} // namespace batchdriver
