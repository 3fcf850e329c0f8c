#pragma once

#include "engine/KVWatermarkPictures.h"
#include "model/KVSettings.h"

#include <QMap>
#include <QString>

#include <memory>

/// The settings one batch runs with: an independent copy of the watermark stack and the five
/// settings, the folders the user added with their output sub-folders, and the colour-management
/// switch, taken when the batch starts.
///
/// Every operation of the batch reads the same snapshot, shared and never changed, on its worker
/// thread; edits made on the main thread while the batch runs cannot reach it. Make one with
/// `snapshot`, which gives an image watermark without a stored size its picture's own size.
class KVBatchSettings : public KVSettings
{
public:
    /// A snapshot of the given state, taken now on the calling (main) thread.
    static std::shared_ptr<const KVBatchSettings> snapshot(const KVSettings &settings,
        const QMap<QString, QString> &rootFoldersDictionary, bool colorManagementEnabled);

    /// Each folder the user added, mapped to its output sub-folder (whose last path component
    /// names the sub-folder inside the output folder).
    QMap<QString, QString> rootFoldersDictionary;
    /// The "cmEnabled" user default at the start of the batch.
    bool colorManagementEnabled = true;
    /// The pictures of the image watermarks above, read once for the whole batch.
    std::shared_ptr<KVWatermarkPictures> watermarkPictures = std::make_shared<KVWatermarkPictures>();
};
