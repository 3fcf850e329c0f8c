/*
 * Turns a batch's settings into a fixed sequence of usage events. It first sends processFiles with
 * the photo count and the size of the watermark list, then the watermark events. After those come
 * one event each for resize, optimize, metadata, convert and rename, in that order. The three
 * helpers map each enum to the string sent as a type or format parameter, and flags go out as 1 or
 * 0.
 */
#include "app/KVBatchStatistics.h"

#include "app/KVNumbrelEvent.h"
#include "model/KVSettings.h"

namespace {

QString watermarkTypeName(KVWatermarkType type)
{
    switch (type) {
    case KVWatermarkType::text:
        return QStringLiteral("text");
    case KVWatermarkType::image:
        return QStringLiteral("image");
    case KVWatermarkType::datestamp:
        return QStringLiteral("datestamp");
    case KVWatermarkType::script:
        return QStringLiteral("script");
    }
    // A value outside the four cases falls back to "text"; resizeTypeName and outputTypeName fall
    // back the same way, to "width" and "dontChange".
    return QStringLiteral("text");
}

QString resizeTypeName(KVResizeType type)
{
    switch (type) {
    case KVResizeType::byWidth:
        return QStringLiteral("width");
    case KVResizeType::byHeight:
        return QStringLiteral("height");
    case KVResizeType::percentage:
        return QStringLiteral("percent");
    case KVResizeType::freeSize:
        return QStringLiteral("freeSize");
    case KVResizeType::byMaxSize:
        return QStringLiteral("maxSize");
    }
    return QStringLiteral("width");
}

QString outputTypeName(KVFormatSettings::KVOutputType type)
{
    using Type = KVFormatSettings::KVOutputType;
    switch (type) {
    case Type::dontChange:
        return QStringLiteral("dontChange");
    case Type::JPEG:
        return QStringLiteral("jpeg");
    case Type::PNG:
        return QStringLiteral("png");
    case Type::GIF:
        return QStringLiteral("gif");
    case Type::BMP:
        return QStringLiteral("bmp");
    case Type::TIFF:
        return QStringLiteral("tiff");
    }
    return QStringLiteral("dontChange");
}

} // namespace

void sendBatchStatistics(const KVSettings &settings, qint64 photoCount)
{
    const KVWatermarkList &watermarks = settings.watermarks;
    const KVResizeSettings &resizeSettings = settings.resizeSettings;
    const KVMetadataSettings &metadataSettings = settings.metadataSettings;
    const KVFormatSettings &formatSettings = settings.formatSettings;
    using P = KVNumbrelEventParameterName;
    // watermarkCount is the list's full size with null entries included: with two entries, one of
    // them null, it reads 2 while the loop below sends one watermark event.
    sendUsageEvent(KVNumbrelEvent::processFiles,
        {{P::count, photoCount}, {P::watermarkCount, qint64(watermarks.size())}});
    // An empty list still gets one event, with state 0 and the placeholder type "text", so the off
    // state is recorded.
    if (watermarks.isEmpty())
        sendUsageEvent(
            KVNumbrelEvent::watermark, {{P::state, 0}, {P::type, QStringLiteral("text")}, {P::lockSize, 0}});
    for (const std::shared_ptr<KVWatermark> &watermark : watermarks) {
        if (!watermark)
            continue;
        sendUsageEvent(KVNumbrelEvent::watermark,
            {{P::state, 1}, {P::type, watermarkTypeName(watermark->type())},
                {P::lockSize, watermark->adjustsSizeProportionallyToImage() ? 1 : 0}});
    }
    sendUsageEvent(KVNumbrelEvent::resize,
        {{P::state, resizeSettings.isResizeEnabled() ? 1 : 0},
            {P::type, resizeTypeName(resizeSettings.resizeType)},
            {P::dontEnlarge, resizeSettings.dontEnlargeSmallerImages ? 1 : 0}});
    sendUsageEvent(
        KVNumbrelEvent::optimize, {{P::state, settings.optimizeSettings.isOptimizeEnabled() ? 1 : 0}});
    using Options = KVMetadataSettings::KVMetadataOptions;
    const Options kept = metadataSettings.metadataOptions;
    sendUsageEvent(KVNumbrelEvent::metadata,
        {{P::state, metadataSettings.isMetadataEnabled() ? 1 : 0},
            {P::gps, kept.contains(Options::gps()) ? 1 : 0},
            {P::camera, kept.contains(Options::camera()) ? 1 : 0},
            {P::copyright, kept.contains(Options::copyright()) ? 1 : 0},
            {P::all, kept.rawValue == Options::all().rawValue ? 1 : 0}});
    // Conversion counts as on only when format is enabled and a real output type is chosen;
    // enabled with dontChange reports state 0.
    const bool converts = formatSettings.isFormatEnabled()
        && formatSettings.fileType != KVFormatSettings::KVOutputType::dontChange;
    // The format name is the stored file type only while format is enabled: disabled with PNG
    // stored reports state 0 and format "dontChange".
    sendUsageEvent(KVNumbrelEvent::convert,
        {{P::state, converts ? 1 : 0},
            {P::format,
                formatSettings.isFormatEnabled() ? outputTypeName(formatSettings.fileType)
                                                 : QStringLiteral("dontChange")}});
    sendUsageEvent(KVNumbrelEvent::rename, {{P::state, settings.renameSettings.isRenameEnabled() ? 1 : 0}});
}
