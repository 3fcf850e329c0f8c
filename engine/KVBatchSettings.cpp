#include "engine/KVBatchSettings.h"

std::shared_ptr<const KVBatchSettings> KVBatchSettings::snapshot(const KVSettings &settings,
    const QMap<QString, QString> &rootFoldersDictionary, bool colorManagementEnabled)
{
    auto snapshot = std::make_shared<KVBatchSettings>();
    static_cast<KVSettings &>(*snapshot) = settings.independentCopy();
    snapshot->rootFoldersDictionary = rootFoldersDictionary;
    snapshot->colorManagementEnabled = colorManagementEnabled;
    // An image watermark without a stored size (an old preset's, whose size was 0) is drawn at
    // its picture's own size, as the preview shows it.
    for (const std::shared_ptr<KVWatermark> &watermark : snapshot->watermarks) {
        if (watermark->type() != KVWatermarkType::image
            || (watermark->imageWidth() && watermark->imageHeight()))
            continue;
        if (const std::optional<QSize> size = snapshot->watermarkPictures->pictureSize(*watermark)) {
            watermark->setImageWidth(size->width());
            watermark->setImageHeight(size->height());
        }
    }
    return snapshot;
}
