/*
 * Builds KVBatchSettings snapshots from a compact Switches record, so a test can state one batch
 * configuration per table row. settingsWith copies each switch onto a fresh KVSettings and returns
 * KVBatchSettings::snapshot of it. watermark makes marks that post no property-change
 * notifications.
 */
#pragma once

#include "engine/KVBatchSettings.h"

#include <memory>
#include <optional>

/// The switches of a batch in one table row, and the snapshot they make.
namespace batchfixture {

// Notifications are turned off before the type and text are set, so building a mark announces
// nothing.
inline std::shared_ptr<KVWatermark> watermark(KVWatermarkType type, const QString &text = {})
{
    auto mark = std::make_shared<KVWatermark>();
    mark->setPostsPropertyChangedNotifications(false);
    mark->setType(type);
    mark->setText(text);
    return mark;
}

struct Switches
{
    KVWatermarkList watermarks {};
    bool rename = false;
    std::optional<QString> renameName {};
    bool optimize = false;
    KVOptimizeSettings::KVOptimizationLevel level = KVOptimizeSettings::KVOptimizationLevel::third;
    /// Format on with this type.
    std::optional<KVFormatSettings::KVOutputType> format {};
    bool keepOriginalQuality = true;
    // Applied only when format is set, and the same holds for keepOriginalQuality.
    qint64 quality = 80;
    /// Metadata on, keeping these kinds; none: metadata off.
    std::optional<qint64> metadataKept {};
    bool resize = false;
    /// Resize by width with this width (resize on, values complete).
    std::optional<qint64> resizeWidth {};
    QMap<QString, QString> rootFolders {};
};

inline std::shared_ptr<const KVBatchSettings> settingsWith(const Switches &s)
{
    KVSettings settings;
    settings.watermarks = s.watermarks;
    KVResizeSettings &resize = settings.resizeSettings;
    // Resize is on when asked for outright or when a width is given. With resize alone, no width
    // is set, and the resize has no values.
    resize.setIsResizeEnabled(s.resize || s.resizeWidth.has_value());
    resize.width = s.resizeWidth;
    KVOptimizeSettings &optimize = settings.optimizeSettings;
    optimize.setIsOptimizeEnabled(s.optimize);
    optimize.optimizeLevel = s.level;
    KVFormatSettings &format = settings.formatSettings;
    format.setIsFormatEnabled(s.format.has_value());
    if (s.format) {
        format.fileType = *s.format;
        format.keepOriginalQuality = s.keepOriginalQuality;
        format.quality = s.quality;
    }
    KVMetadataSettings &metadata = settings.metadataSettings;
    metadata.setIsMetadataEnabled(s.metadataKept.has_value());
    if (s.metadataKept)
        metadata.metadataOptions = KVMetadataSettings::KVMetadataOptions(*s.metadataKept);
    KVRenameSettings &rename = settings.renameSettings;
    rename.setIsRenameEnabled(s.rename);
    rename.name = s.renameName;
    return KVBatchSettings::snapshot(settings, s.rootFolders, true);
}

} // namespace batchfixture
