/*
 * Converts the earlier application's preset store into today's preset dictionaries. readOldStore
 * loads the store file and decides whether it is worth offering; convertOldPresets walks its
 * entries, the old default first, and convertOldPreset builds each preset from the sections whose
 * old switch is on. OldPreset wraps one entry's flat dictionary and gives typed reads through the
 * property list helpers. The section builders put a key only when its old value passes their
 * checks, so a missing key leaves the reader's default. integerValueOfText parses the numbers the
 * old store kept as text.
 */
#include "model/KVOldPresetImport.h"

#include "model/KVFormatSettings.h"
#include "model/KVOptimizeSettings.h"
#include "model/KVPresetKeys.h"
#include "model/KVPresetStore.h"
#include "model/KVRenameSettings.h"
#include "model/KVResizeSettings.h"
#include "model/KVWatermark.h"
#include "model/KVWatermarkKeys.h"
#include "platform/ArchivedColor.h"
#include "platform/Files.h"
#include "platform/FontRegistry.h"
#include "platform/PropertyList.h"
#include "platform/StandardPaths.h"

#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <limits>

using Old = KVPresetOldKeys;

namespace {

// The old default preset's key in the old store.
const QString oldDefaultPresetKey = QStringLiteral("default preset");

// The old position grid: 1 is one edge, 73 the other.
constexpr double positionSteps = 72;

/// Typed reads of one old preset's values; a value of another type counts as absent.
class OldPreset
{
public:
    explicit OldPreset(const QVariantMap &values)
        : m_values(values)
    { }

    QVariant value(Old key) const { return m_values.value(rawValue(key)); }
    std::optional<QString> string(Old key) const { return platform::plist::string(value(key)); }
    std::optional<bool> boolean(Old key) const { return platform::plist::boolean(value(key)); }
    std::optional<double> number(Old key) const { return platform::plist::real(value(key)); }
    std::optional<qint64> integer(Old key) const { return platform::plist::integer(value(key)); }
    // Both bounds are inclusive; a missing value and one outside them both give none, e.g. an
    // opacity of 150 with bounds 0 to 100.
    std::optional<qint64> integerIn(Old key, qint64 low, qint64 high) const
    {
        const std::optional<qint64> n = integer(key);
        if (!n || *n < low || *n > high)
            return std::nullopt;
        return n;
    }
    // A missing or wrongly typed switch counts as off, so its section is left out.
    bool isOn(Old key) const { return boolean(key).value_or(false); }

    /// A number kept as text, when the text holds more than white space.
    std::optional<qint32> numberText(Old key) const
    {
        const std::optional<QString> text = string(key);
        // Blank text gives none, but text without leading digits still gets through and yields 0,
        // which is why callers also require a value above 0.
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        return KVOldPresetImport::integerValueOfText(*text);
    }

private:
    // Holds a reference, not a copy: the map must outlive this object, which holds in
    // convertOldPreset, where both live for one call.
    const QVariantMap &m_values;
};

// An old number brought into the range its field accepts, kept as the 32-bit integer it was.
qint32 inRange(qint32 value, KVValueRange range)
{
    return qint32(range.clamped(qint64(value)));
}

template<typename Key>
void put(QVariantMap &map, Key key, const QVariant &value)
{
    map.insert(rawValue(key), value);
}

// Needs both the family and the style name. A family with no faces gives none; a style that no
// face carries falls back to the family's first face, so a preset naming a missing style still
// keeps its family.
std::optional<QString> postScriptFontName(const OldPreset &old, const platform::FontRegistry &fonts)
{
    const std::optional<QString> family = old.string(Old::fontName);
    const std::optional<QString> member = old.string(Old::fontMember);
    if (!family || !member)
        return std::nullopt;
    const std::vector<platform::FontFace> members = fonts.familyMembers(*family);
    if (members.empty())
        return std::nullopt;
    const auto styled = std::find_if(members.begin(), members.end(),
        [&](const platform::FontFace &face) { return face.styleName == *member; });
    return (styled != members.end() ? *styled : members.front()).postScriptName;
}

// All four components must be present; each is clamped to 0 to 1 and narrowed to float before
// encoding, so a red of 1.2 is stored as 1.0.
std::optional<QByteArray> archivedTextColor(const OldPreset &old)
{
    const std::optional<double> red = old.number(Old::textColorComponentRed);
    const std::optional<double> green = old.number(Old::textColorComponentGreen);
    const std::optional<double> blue = old.number(Old::textColorComponentBlue);
    const std::optional<double> alpha = old.number(Old::textColorComponentAlpha);
    if (!red || !green || !blue || !alpha)
        return std::nullopt;
    const auto component = [](double c) { return float(std::clamp(c, 0.0, 1.0)); };
    return platform::ArchivedColor::encode(
        {component(*red), component(*green), component(*blue), component(*alpha)});
}

// The old kinds: 0 text, 1 image, 2 script, 3 date stamp.
std::optional<KVWatermarkType> watermarkType(const OldPreset &old)
{
    // A missing value and one outside 0 to 3 both become -1 and land in the default branch.
    switch (old.integerIn(Old::watermarkTypeSelectedIndex, 0, 3).value_or(-1)) {
    case 0:
        return KVWatermarkType::text;
    case 1:
        return KVWatermarkType::image;
    case 2:
        return KVWatermarkType::script;
    case 3:
        return KVWatermarkType::datestamp;
    default:
        return std::nullopt;
    }
}

// The old date styles 0 short to 3 full, as the date formatter's styles 1 short to 4 full; an
// unknown style is short.
std::optional<quint64> dateStyle(const OldPreset &old)
{
    const std::optional<qint64> index = old.integer(Old::dateStyleSelectedIndex);
    if (!index)
        return std::nullopt;
    // Example: 0 gives 1, 2 gives 3 and 3 gives 4, while 7 or -1 give 1; only a missing or wrongly
    // typed index gives none.
    return (*index >= 1 && *index <= 3) ? quint64(*index + 1) : quint64(1);
}

void putPosition(QVariantMap &watermark, const OldPreset &old)
{
    // Old positions count grid steps from 1; y is turned over so that the step numbers old
    // files hold keep their place (1 gives 1, 73 gives 0).
    const std::optional<qint64> x = old.integer(Old::watermarkOriginX);
    const std::optional<double> y = old.number(Old::watermarkOriginY);
    if (!x || !y)
        return;
    // Example: an x of 37 gives 36 / 72 = 0.5; a y of 1 gives 1, a y of 73 gives 0 and a y of 37
    // gives 0.5.
    const double originX = double(*x - 1) / positionSteps;
    const double originY = 1 - (*y - 1) / positionSteps;
    // Both coordinates or neither: an x of 0 gives -1/72 and an x of 74 gives 73/72, and either
    // drops the whole position.
    if (originX < 0 || originX > 1 || originY < 0 || originY > 1)
        return;
    put(watermark, KVWatermarkDefaultsKeys::originX, originX);
    put(watermark, KVWatermarkDefaultsKeys::originY, originY);
}

void putImage(QVariantMap &watermark, const OldPreset &old)
{
    const std::optional<QString> path = old.string(Old::watermarkImagePath);
    const std::optional<qint64> width = old.integer(Old::watermarkImageWidth);
    const std::optional<qint64> height = old.integer(Old::watermarkImageHeight);
    if (!path || !width || !height)
        return;
    // The path is kept once all three values are present, even when both sides then fail the range
    // test below.
    put(watermark, KVWatermarkDefaultsKeys::imagePath, *path);
    // 0 means "not set"; a side the image watermark cannot have is left out as well.
    const KVValueRange sides = KVWatermark::imageSideRange;
    // Inclusive bounds; each side is tested and written on its own, as a double.
    if (*width >= sides.minimum && *width <= sides.maximum)
        put(watermark, KVWatermarkDefaultsKeys::imageWidth, double(*width));
    if (*height >= sides.minimum && *height <= sides.maximum)
        put(watermark, KVWatermarkDefaultsKeys::imageHeight, double(*height));
}

// Builds the single watermark of a converted preset. Each key is put only when its old value
// passes its own check, independently of the others, so a partly broken preset keeps what is
// readable.
QVariantMap watermarkSection(const OldPreset &old, const platform::FontRegistry &fonts)
{
    using Key = KVWatermarkDefaultsKeys;
    QVariantMap watermark;
    if (const auto type = watermarkType(old))
        put(watermark, Key::type, rawValue(*type));
    // White-space-only text is left out; other text goes through limitedText before it is stored.
    if (const auto text = old.string(Old::watermarkText); text && !text->trimmed().isEmpty())
        put(watermark, Key::text, KVWatermark::limitedText(*text));
    if (const auto fontName = postScriptFontName(old, fonts))
        put(watermark, Key::postScriptFontName, *fontName);
    // A size of 0 (an empty or foreign text) would draw nothing; the reader's default applies.
    if (const auto size = old.numberText(Old::fontSize); size && *size > 0)
        put(watermark, Key::fontSize, inRange(*size, KVWatermark::fontSizeRange));
    if (const auto color = archivedTextColor(old))
        put(watermark, Key::textColor, *color);
    if (const auto underline = old.boolean(Old::underlineText))
        put(watermark, Key::isUnderline, *underline);
    // The old percentage becomes a fraction: 40 gives 0.4, 100 gives 1.
    if (const auto opacity = old.integerIn(Old::opacity, 0, 100))
        put(watermark, Key::opacity, double(*opacity) / 100);
    putPosition(watermark, old);
    if (const auto angle = old.number(Old::watermarkRotationAngle))
        put(watermark, Key::rotationAngle, *angle);
    putImage(watermark, old);
    if (const auto data = platform::plist::data(old.value(Old::watermarkImageData)))
        put(watermark, Key::imageData, *data);
    if (const auto constrains = old.boolean(Old::watermarkConstrainProportions))
        put(watermark, Key::constrainsImageProportions, *constrains);
    if (const auto style = dateStyle(old))
        put(watermark, Key::dateStyle, *style);
    return watermark;
}

// Builds the resize section: the mode and its no-enlarge switch come from one index, the sizes
// from text fields.
QVariantMap resizeSection(const OldPreset &old)
{
    using Key = KVResizeSettings::KVResizeDefaultsKeys;
    struct Mode
    {
        KVResizeType type;
        std::optional<Old> dontEnlarge;
    };
    // The old modes in their order: by width, by height, percentage, maximum size, free size.
    static const Mode modes[] = {
        {KVResizeType::byWidth, Old::dontEnlargeWhenResizeByWidth},
        {KVResizeType::byHeight, Old::dontEnlargeWhenResizeByHeight},
        {KVResizeType::percentage, std::nullopt},
        {KVResizeType::byMaxSize, Old::dontEnlargeWhenResizeMaxSize},
        {KVResizeType::freeSize, Old::dontEnlargeWhenResizeFreeSize},
    };
    QVariantMap resize;
    // The 0 to 4 bound keeps the index inside the five modes, so modes[*index] cannot read past
    // the table.
    if (const auto index = old.integerIn(Old::resizeUnitIndex, 0, 4)) {
        const Mode &mode = modes[*index];
        put(resize, Key::type, rawValue(mode.type));
        // Percentage mode has no switch of its own and always stores false; the other modes read
        // their own switch, a missing one counting as off.
        put(resize, Key::dontEnlargeSmallerImages, mode.dontEnlarge && old.isOn(*mode.dontEnlarge));
    }
    // The width field held the percentage in percentage mode, so it gives both.
    if (const auto width = old.numberText(Old::resizeWidth); width && *width > 0) {
        // Example: a width text of "150" stores width 150 and percentage 150, each brought into
        // its own field's range.
        put(resize, Key::width, inRange(*width, KVResizeSettings::sideRange));
        put(resize, Key::percentage, inRange(*width, KVResizeSettings::percentageRange));
    }
    if (const auto height = old.numberText(Old::resizeHeight); height && *height > 0)
        put(resize, Key::height, inRange(*height, KVResizeSettings::sideRange));
    return resize;
}

QVariantMap renameSection(const OldPreset &old)
{
    using Key = KVRenameSettings::KVRenameDefaultsKeys;
    QVariantMap rename;
    if (const auto baseName = old.string(Old::renameBaseName))
        put(rename, Key::baseName, *baseName);
    // Unlike the numberText fields, blank or non-numeric text is not skipped here: it parses to 0
    // and is then brought into the range.
    if (const auto start = old.string(Old::renameStartNumber))
        put(rename, Key::startingNumber,
            inRange(KVOldPresetImport::integerValueOfText(*start), KVRenameSettings::startingNumberRange));
    // The old setting counted leading zeros; today's counts digits from four down to one.
    if (const auto zeros = old.integerIn(Old::renameZeroCountSelectedIndex, 0, 3))
        put(rename, Key::paddingLengthSelectedIndex, qint64(3 - *zeros));
    // True gives suffix, false prefix; a missing value writes no position.
    if (const auto isSuffix = old.boolean(Old::renameIsSuffix)) {
        using Position = KVRenameSettings::KVDigitsPosition;
        put(rename, Key::digitsPosition, rawValue(*isSuffix ? Position::suffix : Position::prefix));
    }
    return rename;
}

// The old default keeps only the default preset's name and its save date, or `now` when it has
// none.
QVariantMap defaultPreset(const OldPreset &old, double now)
{
    QVariantMap preset;
    put(preset, KVPresetKeys::name, defaultPresetKey());
    put(preset, KVPresetKeys::creationDate, old.number(Old::creationDate).value_or(now));
    return preset;
}

} // namespace

namespace KVOldPresetImport {

// None when the old data folder is unknown; whether the file exists is left to readOldStore.
std::optional<QString> oldStorePath()
{
    const std::optional<QString> folder = platform::StandardPaths::oldApplicationSupportFolder();
    if (!folder)
        return std::nullopt;
    return platform::Files::appendingPathComponent(*folder, presetsFileName());
}

std::optional<QVariantMap> readOldStore(const QString &path)
{
    // A missing file gives none without a log line, unlike an unreadable one.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QString error;
    const std::optional<QVariant> root = platform::PropertyList::readFile(path, &error);
    const std::optional<QVariantMap> presets = root ? platform::plist::dictionary(*root) : std::nullopt;
    // The log names the read error, or, when the file read but its root is not a dictionary, says
    // that instead.
    if (!presets) {
        qWarning().noquote() << QStringLiteral(
            "Presets: the earlier presets in %1 cannot be read (%2); they are not offered for import")
                                    .arg(path, root ? QStringLiteral("its root is not a dictionary") : error);
        return std::nullopt;
    }
    // A store with fewer than two entries gives none, silently.
    if (presets->size() < 2)
        return std::nullopt;
    return presets;
}

QVariantMap convertOldPreset(
    const QString &key, const QVariantMap &values, double now, const platform::FontRegistry &fonts)
{
    const OldPreset old(values);
    // Compared with the old store key, not the stored name, so only the entry stored under
    // "default preset" is cut down.
    if (key == oldDefaultPresetKey)
        return defaultPreset(old, now);

    QVariantMap preset;
    // The old stored name wins; an entry without one, or with a non-string one, is named by its
    // store key.
    put(preset, KVPresetKeys::name, old.string(Old::name).value_or(key));
    if (old.isOn(Old::watermarkEnabled))
        put(preset, KVPresetKeys::watermarks, QVariantList {watermarkSection(old, fonts)});
    if (old.isOn(Old::resizeEnabled))
        put(preset, KVPresetKeys::resize, resizeSection(old));
    if (old.isOn(Old::optimizationEnabled)) {
        using Level = KVOptimizeSettings::KVOptimizationLevel;
        // A level outside first to fifth, or a missing one, becomes third.
        const qint64 level =
            old.integerIn(Old::optimizationLevel, rawValue(Level::first), rawValue(Level::fifth))
                .value_or(rawValue(Level::third));
        put(preset, KVPresetKeys::optimize,
            QVariantMap {{rawValue(KVOptimizeSettings::KVOptimizeDefaultsKeys::level), level}});
    }
    if (old.isOn(Old::renameEnabled))
        put(preset, KVPresetKeys::rename, renameSection(old));
    // 0 kept the source's format, which is what no format section means.
    if (const auto type = old.integerIn(Old::formatTypeSelectedIndex, 1, 5)) {
        put(preset, KVPresetKeys::format,
            QVariantMap {{rawValue(KVFormatSettings::KVFormatDefaultsKeys::outputType), *type}});
    }
    // An empty save path is treated like a missing one.
    if (const auto path = old.string(Old::savePath); path && !path->isEmpty())
        put(preset, KVPresetKeys::savePath, *path);
    // A missing or non-numeric save date becomes `now`.
    put(preset, KVPresetKeys::creationDate, old.number(Old::creationDate).value_or(now));
    return preset;
}

QMap<QString, QVariantMap> convertOldPresets(
    const QVariantMap &oldStore, double now, const platform::FontRegistry &fonts)
{
    QMap<QString, QVariantMap> presets;
    const auto convert = [&](const QString &key, const QVariant &entry) {
        if (const std::optional<QVariantMap> values = platform::plist::dictionary(entry)) {
            // The old default maps to the default key; any other name goes through keyForTitle.
            const QString storeKey =
                key == oldDefaultPresetKey ? defaultPresetKey() : KVPresetStore::keyForTitle(key);
            // QMap::insert replaces an existing key, so of two entries landing on one key, the one
            // converted later is kept.
            presets.insert(storeKey, convertOldPreset(key, *values, now, fonts));
        } else {
            qWarning().noquote() << QStringLiteral(
                "Presets: the earlier preset \"%1\" is not a dictionary and is skipped")
                                        .arg(key);
        }
    };
    // The old default first: a preset the user named "default" then wins over it.
    if (oldStore.contains(oldDefaultPresetKey))
        convert(oldDefaultPresetKey, oldStore.value(oldDefaultPresetKey));
    // QVariantMap iterates in key order, so the file's own order does not matter; the old default
    // is skipped here because it was converted first.
    for (auto it = oldStore.cbegin(); it != oldStore.cend(); ++it) {
        if (it.key() != oldDefaultPresetKey)
            convert(it.key(), it.value());
    }
    return presets;
}

// Example: "  -12ab" gives -12, "+" or "abc" give 0, "99999999999" gives 2147483647 and
// "-3000000000" gives -2147483648.
qint32 integerValueOfText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // The negative limit is 2147483648, one more than the positive, so the full qint32 range is
    // reachable after negation.
    const qint64 limit =
        negative ? -qint64(std::numeric_limits<qint32>::min()) : qint64(std::numeric_limits<qint32>::max());
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = std::min(limit, value * 10 + (text.at(i).unicode() - u'0'));
    return qint32(negative ? -value : value);
}

} // namespace KVOldPresetImport
