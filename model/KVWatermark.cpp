/*
 * Implements a watermark's setters, the text limit, the validity check and the copying of the
 * stack. Each setter stores the new value first and then, when the matching differs overload
 * reports a change, calls post, which posts only while the property switch is on. The image-size
 * setters also need the size switch, setText never posts for a date stamp, and the underline,
 * image-path and constrain setters post without comparing. The differs overloads decide what
 * counts as a change: exact floating-point comparison, presence of an optional before its value,
 * and canonical Unicode equality for strings.
 */
#include "model/KVWatermark.h"

#include "model/Localizer.h"
#include "platform/NotificationCenter.h"

#include <QTextBoundaryFinder>

namespace {

// Floating-point settings compare with plain inequality: a NaN on either side is a change.
bool differs(double a, double b)
{
    // Example: 0.8 against 0.8 is no change, but NaN against NaN is one, so assigning NaN twice
    // posts twice.
    return a != b;
}

bool differs(const std::optional<double> &a, const std::optional<double> &b)
{
    // Presence is compared first, so none against 0.0 is a change and two nones are not; *b is
    // read only when both hold values.
    return a.has_value() != b.has_value() || (a && differs(*a, *b));
}

bool differs(const std::optional<QPointF> &a, const std::optional<QPointF> &b)
{
    // QPointF's own == is fuzzy; positions compare exactly.
    return a.has_value() != b.has_value() || (a && (differs(a->x(), b->x()) || differs(a->y(), b->y())));
}

// Strings are equal when they are canonically equivalent Unicode.
bool differs(const QString &a, const QString &b)
{
    // The exact comparison runs first, and normalisation only when the raw strings differ.
    // Example: "é" as one code point and as "e" plus a combining accent are equal here, so
    // switching between them posts nothing.
    return a != b && a.normalized(QString::NormalizationForm_C) != b.normalized(QString::NormalizationForm_C);
}

bool differs(qint64 a, qint64 b)
{
    return a != b;
}

bool differs(const platform::SRGBColor &a, const platform::SRGBColor &b)
{
    return !(a == b);
}

bool differs(bool a, bool b)
{
    return a != b;
}

bool differs(KVWatermarkType a, KVWatermarkType b)
{
    return a != b;
}

} // namespace

KVWatermark::KVWatermark()
    : m_text(defaultText())
{ }

QString KVWatermark::defaultText()
{
    return Localizer::localizedStringForKey(QStringLiteral("defaultWatermarkText"));
}

QString KVWatermark::limitedText(const QString &text)
{
    if (fitsTextLimit(text))
        return text;
    // Whether a character ends at a position depends on what comes before it and on the code
    // point that follows, so two units past the limit are enough to tell; a text of millions of
    // units costs no more than one at the limit.
    const QString head = text.left(maximumTextLength + 2);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    qsizetype cut = 0;
    // Each boundary is the end of a whole character; the loop keeps the last one at or within the
    // limit and stops at the first one past it, or at -1 when none is left. Example: 999 letters
    // followed by a four-unit flag give boundaries 999 and then one past 1000, so the cut is at
    // 999.
    for (qsizetype at = characters.toNextBoundary(); at > 0 && at <= maximumTextLength;
         at = characters.toNextBoundary())
        cut = at;
    // A single character longer than the whole limit is cut between code points.
    if (cut == 0)
        cut = head.at(maximumTextLength - 1).isHighSurrogate() ? maximumTextLength - 1 : maximumTextLength;
    return text.left(cut);
}

void KVWatermark::resetToDefaults()
{
    // The type is saved before the whole-object assignment and restored directly, not through
    // setType, so no typeChanged is posted.
    const KVWatermarkType type = m_type;
    *this = KVWatermark();
    m_type = type;
}

bool KVWatermark::isCorrect() const
{
    switch (m_type) {
    case KVWatermarkType::image:
        // The sizes are tested for presence only, not for their value.
        return (m_imagePath || m_imageData) && m_imageWidth && m_imageHeight;
    case KVWatermarkType::datestamp:
        return true;
    case KVWatermarkType::text:
    case KVWatermarkType::script:
        return !m_text.trimmed().isEmpty();
    }
    // Reached only for a type value outside the four named kinds, such as one cast from an
    // out-of-range integer.
    return false;
}

void KVWatermark::post(KVWatermarkChangeType change) const
{
    if (!m_postsPropertyChangedNotifications)
        return;
    // Posting is synchronous, so observers run before the setter returns and read the value it has
    // already stored.
    platform::NotificationCenter::defaultCenter().post(
        rawValue(KVNotification::watermarkSettingsDidChange), this, watermarkChangeUserInfo(change));
}

template<typename T>
void KVWatermark::assign(T &field, const T &value, KVWatermarkChangeType change)
{
    // The comparison has to precede the store, which overwrites the old value.
    const bool changed = differs(value, field);
    field = value;
    if (changed)
        post(change);
}

void KVWatermark::setType(KVWatermarkType type)
{
    assign(m_type, type, KVWatermarkChangeType::typeChanged);
}

void KVWatermark::setAdjustsSizeProportionallyToImage(bool adjusts)
{
    assign(
        m_adjustsSizeProportionallyToImage, adjusts, KVWatermarkChangeType::proportionalToImageStateChanged);
}

void KVWatermark::setOpacity(double opacity)
{
    assign(m_opacity, opacity, KVWatermarkChangeType::opacityChanged);
}

void KVWatermark::setRelativePosition(std::optional<QPointF> position)
{
    assign(m_relativePosition, position, KVWatermarkChangeType::relativePositionChanged);
}

void KVWatermark::setRotationAngle(double angle)
{
    assign(m_rotationAngle, angle, KVWatermarkChangeType::rotationAngleChanged);
}

void KVWatermark::setText(const QString &text)
{
    // The limited text is what gets compared, so setting the same over-long text twice posts only
    // once.
    const QString limited = limitedText(text);
    const bool changed = differs(limited, m_text);
    m_text = limited;
    // A date stamp still stores the text; it only posts no textChanged.
    if (changed && m_type != KVWatermarkType::datestamp)
        post(KVWatermarkChangeType::textChanged);
}

void KVWatermark::setFontName(const QString &name)
{
    assign(m_fontName, name, KVWatermarkChangeType::fontChanged);
}

void KVWatermark::setFontSize(double size)
{
    assign(m_fontSize, size, KVWatermarkChangeType::fontSizeChanged);
}

void KVWatermark::setFontColor(const platform::SRGBColor &color)
{
    assign(m_fontColor, color, KVWatermarkChangeType::fontColorChanged);
}

void KVWatermark::setIsUnderline(bool underline)
{
    m_isUnderline = underline;
    post(KVWatermarkChangeType::underlineStyleChanged);
}

void KVWatermark::setDateStyle(qint64 style)
{
    assign(m_dateStyle, style, KVWatermarkChangeType::dateStyleChanged);
}

void KVWatermark::setImagePath(const std::optional<QString> &path)
{
    m_imagePath = path;
    post(KVWatermarkChangeType::imagePathChanged);
}

void KVWatermark::setImageWidth(std::optional<double> width)
{
    const bool changed = differs(width, m_imageWidth);
    m_imageWidth = width;
    // Needing the size switch as well lets width and height change without notifications while
    // that switch is off, whatever the property switch says.
    if (changed && m_postsSizeChangedNotifications)
        post(KVWatermarkChangeType::imageWidthChanged);
}

void KVWatermark::setImageHeight(std::optional<double> height)
{
    const bool changed = differs(height, m_imageHeight);
    m_imageHeight = height;
    if (changed && m_postsSizeChangedNotifications)
        post(KVWatermarkChangeType::imageHeightChanged);
}

void KVWatermark::setConstrainsImageProportions(bool constrains)
{
    m_constrainsImageProportions = constrains;
    post(KVWatermarkChangeType::constrainProportionsStateChanged);
}

std::vector<KVWatermark> deepCopy(const KVWatermarkList &watermarks)
{
    std::vector<KVWatermark> copies;
    copies.reserve(size_t(watermarks.size()));
    // Null entries are skipped, so the result can be shorter than the stack; each copy is a
    // separate value made by KVWatermark's copy constructor.
    for (const std::shared_ptr<KVWatermark> &watermark : watermarks) {
        if (watermark)
            copies.push_back(*watermark);
    }
    return copies;
}
