/*
 * Converts between a KVPresetConfiguration and the preset dictionary the store keeps.
 * presetDictionary writes one section per enabled setting through the section writers, and
 * fromPresetDictionary hands each present section to a reader that starts from a fresh setting,
 * switches it on and fills each field from the stored value or a default. Both directions use the
 * same key enums through rawValue, so a key renamed on one side must be renamed on the other.
 */
#include "model/KVPresetConfiguration.h"

#include "model/KVPresetKeys.h"
#include "platform/PropertyList.h"

#include <algorithm>

namespace {

template<typename Key>
void insert(QVariantMap &map, Key key, const QVariant &value)
{
    map.insert(rawValue(key), value);
}

// The type and the no-enlarge switch are always written; a side or percentage that is unset is
// left out and reads back as unset.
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
    // Stored as raw values; renameFromSection maps the format back through fromRawValue and the
    // position by comparing with 1.
    insert(section, Key::paddingLengthSelectedIndex, rawValue(settings.numberFormat));
    insert(section, Key::digitsPosition, rawValue(settings.digitsPosition));
    return section;
}

template<typename Key>
QVariant value(const QVariantMap &map, Key key)
{
    return map.value(rawValue(key));
}

// A stored number brought into the range its field accepts, so that the field shows what a batch
// uses.
std::optional<qint64> integerIn(const QVariant &stored, KVValueRange range)
{
    const std::optional<qint64> raw = platform::plist::integer(stored);
    // A non-integer gives none so the caller's default applies; an integer is clamped into the
    // range rather than refused.
    return raw ? std::optional<qint64>(range.clamped(*raw)) : std::nullopt;
}

// A stored resize side or percentage no larger than its field accepts. One of 0 or less is kept as
// it is: it makes no photo, so the batch refuses to start on it and says why.
std::optional<qint64> sizeAtMost(const QVariant &stored, KVValueRange range)
{
    const std::optional<qint64> raw = platform::plist::integer(stored);
    // Example: -5 stays -5 and 0 stays 0, while a value above range.maximum becomes range.maximum.
    return raw ? std::optional<qint64>(std::min(*raw, range.maximum)) : std::nullopt;
}

template<typename Enum>
std::optional<Enum> enumValue(const QVariant &stored)
{
    const std::optional<qint64> raw = platform::plist::integer(stored);
    // A non-integer gives none; an integer is mapped through fromRawValue.
    return raw ? fromRawValue<Enum>(*raw) : std::nullopt;
}

KVWatermarkList watermarksFromStack(const QVariant &stored)
{
    KVWatermarkList watermarks;
    // A stored value that is not an array gives no watermarks; entries that are not dictionaries
    // are skipped, and the rest keep their order.
    for (const QVariant &entry : platform::plist::array(stored).value_or(QVariantList())) {
        if (const std::optional<QVariantMap> dictionary = platform::plist::dictionary(entry))
            watermarks.append(std::make_shared<KVWatermark>(*dictionary));
    }
    return watermarks;
}

KVResizeSettings resizeFromSection(const QVariantMap &section)
{
    using Key = KVResizeSettings::KVResizeDefaultsKeys;
    KVResizeSettings settings;
    // A present section is what switches the setting on; when it is absent the caller keeps the
    // default-constructed setting.
    settings.setIsResizeEnabled(true);
    // A missing or non-integer type falls back to byWidth.
    settings.resizeType = enumValue<KVResizeType>(value(section, Key::type)).value_or(KVResizeType::byWidth);
    settings.width = sizeAtMost(value(section, Key::width), KVResizeSettings::sideRange);
    settings.height = sizeAtMost(value(section, Key::height), KVResizeSettings::sideRange);
    settings.percentage = sizeAtMost(value(section, Key::percentage), KVResizeSettings::percentageRange);
    settings.dontEnlargeSmallerImages =
        platform::plist::boolean(value(section, Key::dontEnlargeSmallerImages)).value_or(false);
    return settings;
}

KVOptimizeSettings optimizeFromSection(const QVariantMap &section)
{
    using Level = KVOptimizeSettings::KVOptimizationLevel;
    KVOptimizeSettings settings;
    // Switching on leaves the level alone, unlike switching off, which resets it to third; the
    // level is set afterwards either way.
    settings.setIsOptimizeEnabled(true);
    settings.optimizeLevel =
        enumValue<Level>(value(section, KVOptimizeSettings::KVOptimizeDefaultsKeys::level))
            .value_or(Level::third);
    return settings;
}

KVFormatSettings formatFromSection(const QVariantMap &section)
{
    using Key = KVFormatSettings::KVFormatDefaultsKeys;
    using Type = KVFormatSettings::KVOutputType;
    KVFormatSettings settings;
    settings.setIsFormatEnabled(true);
    // Defaults: no change of type, original quality kept, quality 80.
    settings.fileType = enumValue<Type>(value(section, Key::outputType)).value_or(Type::dontChange);
    settings.keepOriginalQuality =
        platform::plist::boolean(value(section, Key::keepOriginalQuality)).value_or(true);
    settings.quality = integerIn(value(section, Key::quality), KVFormatSettings::qualityRange).value_or(80);
    return settings;
}

KVRenameSettings renameFromSection(const QVariantMap &section)
{
    using Key = KVRenameSettings::KVRenameDefaultsKeys;
    using Format = KVRenameSettings::KVNumberFormat;
    using Position = KVRenameSettings::KVDigitsPosition;
    KVRenameSettings settings;
    settings.setIsRenameEnabled(true);
    settings.name = platform::plist::string(value(section, Key::baseName));
    settings.startingNumber =
        integerIn(value(section, Key::startingNumber), KVRenameSettings::startingNumberRange);
    settings.numberFormat =
        enumValue<Format>(value(section, Key::paddingLengthSelectedIndex)).value_or(Format::fourDigits);
    // Only the integer 1 gives prefix; a missing value, a non-integer or any other number gives
    // suffix.
    settings.digitsPosition = platform::plist::integer(value(section, Key::digitsPosition)) == 1
        ? Position::prefix
        : Position::suffix;
    return settings;
}

} // namespace

KVPresetConfiguration KVPresetConfiguration::fromPresetDictionary(const QVariantMap &preset)
{
    // The configuration starts fresh, so every setting whose section is absent stays in its
    // default-constructed state.
    KVPresetConfiguration configuration;
    configuration.watermarks = watermarksFromStack(value(preset, KVPresetKeys::watermarks));
    if (const auto section = platform::plist::dictionary(value(preset, KVPresetKeys::resize)))
        configuration.resizeSettings = resizeFromSection(*section);
    if (const auto section = platform::plist::dictionary(value(preset, KVPresetKeys::optimize)))
        configuration.optimizeSettings = optimizeFromSection(*section);
    if (const auto section = platform::plist::dictionary(value(preset, KVPresetKeys::format)))
        configuration.formatSettings = formatFromSection(*section);
    // Metadata is stored as a bare integer, not a section: any integer switches metadata on and
    // becomes the option bits as it is.
    if (const auto options = platform::plist::integer(value(preset, KVPresetKeys::metadata))) {
        configuration.metadataSettings.setIsMetadataEnabled(true);
        configuration.metadataSettings.metadataOptions = KVMetadataSettings::KVMetadataOptions(*options);
    }
    if (const auto section = platform::plist::dictionary(value(preset, KVPresetKeys::rename)))
        configuration.renameSettings = renameFromSection(*section);
    // A missing or non-string path gives none.
    configuration.savePath = platform::plist::string(value(preset, KVPresetKeys::savePath));
    return configuration;
}

QVariantMap KVPresetConfiguration::presetDictionary(const QString &name, double creationDate) const
{
    QVariantMap preset;
    insert(preset, KVPresetKeys::name, name);
    if (!watermarks.isEmpty()) {
        QVariantList stack;
        for (const std::shared_ptr<KVWatermark> &watermark : watermarks) {
            // Null pointers are skipped; a stack of only null pointers still writes an empty list.
            if (watermark)
                stack.append(watermark->dictionaryRepresentation());
        }
        insert(preset, KVPresetKeys::watermarks, stack);
    }
    if (resizeSettings.isResizeEnabled())
        insert(preset, KVPresetKeys::resize, resizeSection(resizeSettings));
    if (optimizeSettings.isOptimizeEnabled()) {
        // The level's raw value, 1 to 5, is written inline as the section's only key.
        insert(preset, KVPresetKeys::optimize,
            QVariantMap {{rawValue(KVOptimizeSettings::KVOptimizeDefaultsKeys::level),
                rawValue(optimizeSettings.optimizeLevel)}});
    }
    if (formatSettings.isFormatEnabled())
        insert(preset, KVPresetKeys::format, formatSection(formatSettings));
    // Written as the bare option integer that fromPresetDictionary reads back.
    if (metadataSettings.isMetadataEnabled())
        insert(preset, KVPresetKeys::metadata, metadataSettings.metadataOptions.rawValue);
    if (renameSettings.isRenameEnabled())
        insert(preset, KVPresetKeys::rename, renameSection(renameSettings));
    if (savePath)
        insert(preset, KVPresetKeys::savePath, *savePath);
    insert(preset, KVPresetKeys::creationDate, creationDate);
    return preset;
}
