#include "engine/KVBatchSettings.h"

#include <algorithm>

std::shared_ptr<const KVBatchSettings> KVBatchSettings::snapshot(const KVWatermarkList &watermarks,
    const KVResizeSettings &resizeSettings, const KVOptimizeSettings &optimizeSettings,
    const KVFormatSettings &formatSettings, const KVMetadataSettings &metadataSettings,
    const KVRenameSettings &renameSettings, const QMap<QString, QString> &rootFoldersDictionary,
    bool colorManagementEnabled)
{
    auto settings = std::make_shared<KVBatchSettings>();
    settings->watermarks = deepCopy(watermarks);
    // The copies belong to no view: they must never announce anything.
    for (KVWatermark &watermark : settings->watermarks) {
        watermark.setPostsPropertyChangedNotifications(false);
        watermark.setPostsSizeChangedNotifications(false);
    }
    settings->resizeSettings = resizeSettings;
    settings->optimizeSettings = optimizeSettings;
    settings->formatSettings = formatSettings;
    settings->metadataSettings = metadataSettings;
    settings->renameSettings = renameSettings;
    settings->rootFoldersDictionary = rootFoldersDictionary;
    settings->colorManagementEnabled = colorManagementEnabled;
    return settings;
}

bool KVBatchSettings::anyWatermarkTakesEffect() const
{
    return std::any_of(watermarks.begin(), watermarks.end(),
        [](const KVWatermark &watermark) { return watermark.isCorrect(); });
}

bool KVBatchSettings::resizeCounts() const
{
    return resizeSettings.isResizeEnabled() && resizeSettings.isCorrect();
}

bool KVBatchSettings::metadataChangesSomething() const
{
    return metadataSettings.isMetadataEnabled()
        && metadataSettings.metadataOptions != KVMetadataSettings::KVMetadataOptions::all();
}

bool KVBatchSettings::copiesInsteadOfRendering() const
{
    return !anyWatermarkTakesEffect() && !resizeCounts() && !formatSettings.isFormatEnabled()
        && !metadataChangesSomething()
        && (renameSettings.isRenameEnabled() || optimizeSettings.isOptimizeEnabled());
}
