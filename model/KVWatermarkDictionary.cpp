// The stored form of a watermark: a property-list dictionary, read back with a fallback for
// every key so that incomplete or foreign dictionaries still give a usable watermark.

#include "model/KVWatermark.h"

#include "platform/ArchivedColor.h"
#include "platform/FontRegistry.h"
#include "platform/PropertyList.h"
#include "platform/TiffRepresentation.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

using Key = KVWatermarkDefaultsKeys;

namespace {

// Numbers and booleans are interchangeable in stored watermarks. A number that is not finite
// counts as missing.
std::optional<double> number(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    return platform::plist::real(value);
}

std::optional<bool> flag(const QVariant &value)
{
    if (const std::optional<double> n = number(value))
        return *n != 0;
    return std::nullopt;
}

// A number rounded towards zero, when that lies within [low, high].
std::optional<qint64> wholeNumber(const QVariant &value, qint64 low, qint64 high)
{
    const std::optional<double> n = number(value);
    if (!n)
        return std::nullopt;
    const double whole = std::trunc(*n);
    if (whole < double(low) || whole > double(high))
        return std::nullopt;
    return qint64(whole);
}

std::optional<double> positive(const QVariant &value)
{
    const std::optional<double> n = number(value);
    if (!n || *n <= 0)
        return std::nullopt;
    return n;
}

// Sides beyond the largest an image watermark may have are scaled down together, keeping the
// picture's proportions; each side then lies within the range.
std::pair<double, double> sidesInRange(double width, double height)
{
    const KVValueRange range = KVWatermark::imageSideRange;
    const double largest = std::max(width, height);
    if (largest > double(range.maximum)) {
        width *= double(range.maximum) / largest;
        height *= double(range.maximum) / largest;
    }
    return {range.clamped(width), range.clamped(height)};
}

bool startsLikeTiff(const QByteArray &data)
{
    return !data.isEmpty() && (data.front() == 'I' || data.front() == 'M');
}

} // namespace

KVWatermark::KVWatermark(const QVariantMap &dictionary)
    : KVWatermark()
{
    const auto value = [&dictionary](Key key) { return dictionary.value(rawValue(key)); };

    if (const auto type = wholeNumber(value(Key::type), 0, 3))
        m_type = KVWatermarkType(*type);
    if (const auto opacity = number(value(Key::opacity)))
        m_opacity = *opacity;
    const std::optional<double> x = number(value(Key::originX));
    const std::optional<double> y = number(value(Key::originY));
    if (x && y)
        m_relativePosition = QPointF(*x, *y);
    if (const auto angle = number(value(Key::rotationAngle)))
        m_rotationAngle = *angle;
    if (const auto adjusts = flag(value(Key::adjustsSizeProportionally)))
        m_adjustsSizeProportionallyToImage = *adjusts;
    if (const auto toWidth = flag(value(Key::isProportionalToWidth)))
        m_isProportionalToWidth = *toWidth;
    if (const auto proportion = number(value(Key::sizeProportion)))
        m_sizeProportion = *proportion;
    if (const auto text = platform::plist::string(value(Key::text)))
        m_text = limitedText(*text);
    if (const auto font = platform::plist::string(value(Key::postScriptFontName));
        font && platform::FontRegistry::shared().isInstalled(*font))
        m_fontName = *font;
    // A size of 0 or less would draw nothing; it counts as missing.
    if (const auto size = positive(value(Key::fontSize)))
        m_fontSize = fontSizeRange.clamped(*size);
    if (const auto archive = platform::plist::data(value(Key::textColor))) {
        if (const auto color = platform::ArchivedColor::decode(*archive))
            m_fontColor = *color;
    }
    if (const auto underline = flag(value(Key::isUnderline)))
        m_isUnderline = *underline;
    if (const auto style = wholeNumber(value(Key::dateStyle), 0, fullDateStyle))
        m_dateStyle = *style;
    if (const auto constrains = flag(value(Key::constrainsImageProportions)))
        m_constrainsImageProportions = *constrains;
    readImageFields(dictionary);
}

void KVWatermark::readImageFields(const QVariantMap &dictionary)
{
    const auto value = [&dictionary](Key key) { return dictionary.value(rawValue(key)); };

    // The stored picture is the watermark's picture, with or without the path it was chosen
    // from (an old preset may have kept the picture alone). Without either, the image fields are
    // not read at all.
    const std::optional<QString> path = platform::plist::string(value(Key::imagePath));
    const std::optional<QByteArray> data = platform::plist::data(value(Key::imageData));
    if (!path && !data)
        return;
    m_imagePath = path;

    if (data) {
        // Image data in another format is kept in its TIFF form when it can be decoded, and as
        // it was stored otherwise.
        m_imageData = data;
        if (!data->isEmpty() && !startsLikeTiff(*data)) {
            if (std::optional<QByteArray> tiff = platform::TiffRepresentation::fromData(*data))
                m_imageData = std::move(tiff);
        }
    } else if (QFileInfo::exists(*path)) {
        m_imageData = platform::TiffRepresentation::fromFile(*path);
    }

    // A size of 0 or less cannot be drawn; both sizes are read, or neither.
    const std::optional<double> width = positive(value(Key::imageWidth));
    const std::optional<double> height = positive(value(Key::imageHeight));
    if (width && height)
        std::tie(m_imageWidth, m_imageHeight) = sidesInRange(*width, *height);
}

QVariantMap KVWatermark::dictionaryRepresentation() const
{
    QVariantMap dictionary;
    const auto set = [&dictionary](
                         Key key, const QVariant &value) { dictionary.insert(rawValue(key), value); };

    set(Key::type, rawValue(m_type));
    set(Key::opacity, m_opacity);
    if (m_relativePosition) {
        set(Key::originX, m_relativePosition->x());
        set(Key::originY, m_relativePosition->y());
    }
    set(Key::rotationAngle, m_rotationAngle);
    set(Key::adjustsSizeProportionally, m_adjustsSizeProportionallyToImage);
    set(Key::isProportionalToWidth, m_isProportionalToWidth);
    set(Key::sizeProportion, m_sizeProportion);
    set(Key::text, m_text);
    set(Key::postScriptFontName, m_fontName);
    set(Key::fontSize, m_fontSize);
    set(Key::textColor, platform::ArchivedColor::encode(m_fontColor));
    set(Key::isUnderline, m_isUnderline);
    set(Key::dateStyle, m_dateStyle);
    if (m_imagePath)
        set(Key::imagePath, *m_imagePath);
    if (m_imageWidth && m_imageHeight) {
        set(Key::imageWidth, *m_imageWidth);
        set(Key::imageHeight, *m_imageHeight);
    }
    if (m_imageData)
        set(Key::imageData, *m_imageData);
    set(Key::constrainsImageProportions, m_constrainsImageProportions);
    return dictionary;
}
