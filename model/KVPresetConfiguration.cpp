#include "model/KVPresetConfiguration.h"

#include "model/KVPresetKeys.h"

namespace {

template<typename Key>
void insert(QVariantMap &map, Key key, const QVariant &value)
{
    map.insert(rawValue(key), value);
}

QVariantMap resizeSection(const KVResizeSettings &settings)
{
    using Key = KVResizeSettings::KVResizeDefaultsKeys;
    QVariantMap section;
    insert(section, Key::type, rawValue(settings.resizeType));
    if (settings.width)
        insert(section, Key::width, *settings.width);
    if (settings.height)
        insert(section, Key::height, *settings.height);
    if (settings.percentage)
        insert(section, Key::percentage, *settings.percentage);
    insert(section, Key::dontEnlargeSmallerImages, settings.dontEnlargeSmallerImages);
    return section;
}

QVariantMap formatSection(const KVFormatSettings &settings)
{
    using Key = KVFormatSettings::KVFormatDefaultsKeys;
    QVariantMap section;
    insert(section, Key::outputType, rawValue(settings.fileType));
    insert(section, Key::keepOriginalQuality, settings.keepOriginalQuality);
    insert(section, Key::quality, settings.quality);
    return section;
}

QVariantMap renameSection(const KVRenameSettings &settings)
{
    using Key = KVRenameSettings::KVRenameDefaultsKeys;
    QVariantMap section;
    if (settings.name)
        insert(section, Key::baseName, *settings.name);
    if (settings.startingNumber)
        insert(section, Key::startingNumber, *settings.startingNumber);
    insert(section, Key::paddingLengthSelectedIndex, rawValue(settings.numberFormat));
    insert(section, Key::digitsPosition, rawValue(settings.digitsPosition));
    return section;
}

} // namespace

QVariantMap KVPresetConfiguration::presetDictionary(const QString &name, double creationDate) const
{
    QVariantMap preset;
    insert(preset, KVPresetKeys::name, name);
    if (!watermarks.isEmpty()) {
        QVariantList stack;
        for (const std::shared_ptr<KVWatermark> &watermark : watermarks) {
            if (watermark)
                stack.append(watermark->dictionaryRepresentation());
        }
        insert(preset, KVPresetKeys::watermarks, stack);
    }
    if (resizeSettings.isResizeEnabled())
        insert(preset, KVPresetKeys::resize, resizeSection(resizeSettings));
    if (optimizeSettings.isOptimizeEnabled()) {
        insert(preset, KVPresetKeys::optimize,
            QVariantMap {{rawValue(KVOptimizeSettings::KVOptimizeDefaultsKeys::level),
                rawValue(optimizeSettings.optimizeLevel)}});
    }
    if (formatSettings.isFormatEnabled())
        insert(preset, KVPresetKeys::format, formatSection(formatSettings));
    if (metadataSettings.isMetadataEnabled())
        insert(preset, KVPresetKeys::metadata, metadataSettings.metadataOptions.rawValue);
    if (renameSettings.isRenameEnabled())
        insert(preset, KVPresetKeys::rename, renameSection(renameSettings));
    if (savePath)
        insert(preset, KVPresetKeys::savePath, *savePath);
    insert(preset, KVPresetKeys::creationDate, creationDate);
    return preset;
}
