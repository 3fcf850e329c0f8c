#pragma once

#include "model/KVFormatSettings.h"
#include "model/KVMetadataSettings.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVRenameSettings.h"
#include "model/KVResizeSettings.h"
#include "model/KVWatermark.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

/// The settings one batch runs with: independent copies of the watermark stack and the five
/// settings, the folders the user added with their output sub-folders, and the colour-management
/// switch, taken when the batch starts.
///
/// Every operation of the batch reads the same snapshot, shared and never changed, on its worker
/// thread; edits made on the main thread while the batch runs cannot reach it. Make one with
/// `snapshot`.
class KVBatchSettings
{
public:
    /// A snapshot of the given state, taken now on the calling (main) thread.
    static std::shared_ptr<const KVBatchSettings> snapshot(const KVWatermarkList &watermarks,
        const KVResizeSettings &resizeSettings, const KVOptimizeSettings &optimizeSettings,
        const KVFormatSettings &formatSettings, const KVMetadataSettings &metadataSettings,
        const KVRenameSettings &renameSettings, const QMap<QString, QString> &rootFoldersDictionary,
        bool colorManagementEnabled);

    std::vector<KVWatermark> watermarks;
    KVResizeSettings resizeSettings;
    KVOptimizeSettings optimizeSettings;
    KVFormatSettings formatSettings;
    KVMetadataSettings metadataSettings;
    KVRenameSettings renameSettings;
    /// Each folder the user added, mapped to its output sub-folder (whose last path component
    /// names the sub-folder inside the output folder).
    QMap<QString, QString> rootFoldersDictionary;
    /// The "cmEnabled" user default at the start of the batch.
    bool colorManagementEnabled = true;

    /// At least one watermark of the stack takes effect (`isCorrect`).
    bool anyWatermarkTakesEffect() const;
    /// Resize is on and its values are complete.
    bool resizeCounts() const;
    /// Metadata removal is on and drops at least one kind.
    bool metadataChangesSomething() const;
    /// No setting changes pixels or metadata, but rename or optimise is on: the source file is
    /// copied to its output path instead of being decoded and written again.
    bool copiesInsteadOfRendering() const;
};
