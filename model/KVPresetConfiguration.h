#pragma once

#include "model/KVFormatSettings.h"
#include "model/KVMetadataSettings.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVRenameSettings.h"
#include "model/KVResizeSettings.h"
#include "model/KVWatermark.h"

#include <QString>
#include <QVariantMap>

#include <optional>

/// Everything a preset remembers: the watermark stack, the five settings and the last output
/// folder. The application hands the store its current configuration when a preset is saved.
struct KVPresetConfiguration
{
    KVWatermarkList watermarks;
    KVResizeSettings resizeSettings;
    KVOptimizeSettings optimizeSettings;
    KVFormatSettings formatSettings;
    KVMetadataSettings metadataSettings;
    KVRenameSettings renameSettings;
    std::optional<QString> savePath;

    /// The stored preset: "name" and "creationDate" always; "watermarks" when the stack is not
    /// empty; a section for each enabled setting only (a present section is what switches the
    /// setting on when the preset is applied); "savePath" when set.
    QVariantMap presetDictionary(const QString &name, double creationDate) const;
};
