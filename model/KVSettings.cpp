/*
 * Answers whole-batch questions about what the settings do to images, whether files can simply be
 * copied, and makes a copy whose watermarks are separate objects.
 */
#include "model/KVSettings.h"

#include <algorithm>

bool KVSettings::anyWatermarkTakesEffect() const
{
    // Null entries in the list are skipped.
    return std::any_of(watermarks.begin(), watermarks.end(),
        [](const std::shared_ptr<KVWatermark> &watermark) { return watermark && watermark->isCorrect(); });
}

bool KVSettings::resizeCounts() const
{
    return resizeSettings.isResizeEnabled() && resizeSettings.isCorrect();
}

bool KVSettings::metadataChangesSomething() const
{
    // Metadata counts as a change only when the kept options differ from all.
    return metadataSettings.isMetadataEnabled()
        && metadataSettings.metadataOptions != KVMetadataSettings::KVMetadataOptions::all();
}

bool KVSettings::changesAnything() const
{
    return optimizeSettings.isOptimizeEnabled() || formatSettings.isFormatEnabled()
        || metadataSettings.isMetadataEnabled() || renameSettings.isRenameEnabled()
        || anyWatermarkTakesEffect() || resizeCounts();
}

bool KVSettings::copiesInsteadOfRendering() const
{
    // Example: rename alone gives a copy, while rename together with a resize by width that has a
    // width forces rendering.
    return !anyWatermarkTakesEffect() && !resizeCounts() && !formatSettings.isFormatEnabled()
        && !metadataChangesSomething()
        && (renameSettings.isRenameEnabled() || optimizeSettings.isOptimizeEnabled());
}

KVSettings KVSettings::independentCopy() const
{
    // This copy still shares the watermark pointers, so they are cleared and replaced below.
    KVSettings copy = *this;
    copy.watermarks.clear();
    for (KVWatermark &watermark : deepCopy(watermarks)) {
        // The copies post no notifications, so editing them does not reach observers of the live
        // watermarks.
        watermark.setPostsPropertyChangedNotifications(false);
        watermark.setPostsSizeChangedNotifications(false);
        copy.watermarks.append(std::make_shared<KVWatermark>(std::move(watermark)));
    }
    return copy;
}
