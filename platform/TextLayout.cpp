#include "platform/TextLayout.h"

#include "platform/FontRegistry.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Every text is laid out at this em, in pixels, and drawn scaled to its own size.
constexpr double referencePixelSize = 1000;

// Lines are never wrapped; a line is laid out only once it is given a width.
constexpr double unlimitedLineWidth = 1e7;

// A device of exactly 72 dots per inch, on which a point size is a pixel size.
const QImage &referenceDevice()
{
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_Alpha8);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

// The face of `font` at the reference size, unhinted so that every measure scales linearly.
QFont referenceFont(QFont font)
{
    font.setPointSizeF(referencePixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setUnderline(false);
    font.setOverline(false);
    font.setStrikeOut(false);
    return font;
}

// Every kind of line break as the one separator that the layout breaks lines at.
QString withLineSeparators(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (const QChar breakCharacter : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::ParagraphSeparator)})
        text.replace(breakCharacter, QChar::LineSeparator);
    return text;
}

// A glyph's ink stays within this distance of its origin, in units of the reference layout.
constexpr double glyphReach = 2 * referencePixelSize;

// The part of the painter's device that can show, in the painter's current coordinates: its clip,
// else the whole device (in device pixels, which covers at least the device's logical size). Empty
// when nothing can show.
QRectF visibleArea(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!device || !invertible)
        return QRectF();
    QRectF area = toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
    if (painter.hasClipping())
        area = area.intersected(painter.clipBoundingRect());
    return area;
}

// `area` grown by the reach of a glyph's ink; empty when nothing shows.
QRectF reachOf(const QRectF &area)
{
    return area.isEmpty() ? QRectF() : area.adjusted(-glyphReach, -glyphReach, glyphReach, glyphReach);
}

// The glyphs of `run` whose origin lies in `reach` (the run's own coordinates).
QGlyphRun glyphsWithin(const QGlyphRun &run, const QRectF &reach)
{
    if (reach.isEmpty())
        return QGlyphRun();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    QList<quint32> keptIndexes;
    QList<QPointF> keptPositions;
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
        if (reach.contains(positions.at(i))) {
            keptIndexes.append(indexes.at(i));
            keptPositions.append(positions.at(i));
        }
    }
    if (keptIndexes.size() == indexes.size())
        return run;
    QGlyphRun shown = run;
    shown.setGlyphIndexes(keptIndexes);
    shown.setPositions(keptPositions);
    return shown;
}

bool isUsableSize(double pixelSize)
{
    return std::isfinite(pixelSize) && pixelSize > 0 && pixelSize <= TextLayout::maximumPixelSize;
}

} // namespace

// The text laid out at the reference size: glyphs and underlines placed relative to the box's
// top-left corner.
struct TextLayout::Glyphs
{
    QString text;
    bool underline = false;
    QList<QGlyphRun> runs;
    QList<QRectF> underlines;
    QSizeF size {0, 0};
};

std::optional<QFont> TextLayout::watermarkFont(const QString &postScriptName)
{
    if (const std::optional<FontFace> face = FontRegistry::shared().resolve(postScriptName))
        return FontRegistry::font(*face);
    if (!QGuiApplication::instance())
        return std::nullopt;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

TextLayout::TextLayout(const QString &text, const QFont &font, double pixelSize, bool underline)
    : m_pixelSize(pixelSize)
{
    auto glyphs = std::make_shared<Glyphs>();
    glyphs->text = text;
    glyphs->underline = underline;
    if (!text.isEmpty()) {
        const QFont face = referenceFont(font);
        QTextLayout layout(withLineSeparators(text), face, &referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);

        const QFontMetricsF metrics(face, &referenceDevice());
        double top = 0;
        double width = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(unlimitedLineWidth);
            line.setPosition(QPointF(0, top));
            const double lineWidth = line.naturalTextWidth();
            if (underline && lineWidth > 0) {
                const double thickness = metrics.lineWidth();
                const double baseline = top + line.ascent();
                glyphs->underlines.append(
                    QRectF(0, baseline + metrics.underlinePos() - thickness / 2, lineWidth, thickness));
            }
            width = std::max(width, lineWidth);
            top += line.ascent() + line.descent() + std::max(0.0, double(line.leading()));
        }
        layout.endLayout();
        glyphs->runs = layout.glyphRuns();
        glyphs->size = QSizeF(width, top);
    }
    m_glyphs = std::move(glyphs);
}

TextLayout::TextLayout(std::shared_ptr<const Glyphs> glyphs, double pixelSize)
    : m_glyphs(std::move(glyphs))
    , m_pixelSize(pixelSize)
{ }

const QString &TextLayout::text() const
{
    return m_glyphs->text;
}

bool TextLayout::isUnderlined() const
{
    return m_glyphs->underline;
}

double TextLayout::scale() const
{
    return isUsableSize(m_pixelSize) ? m_pixelSize / referencePixelSize : 0.0;
}

QSizeF TextLayout::size() const
{
    return m_glyphs->size * scale();
}

bool TextLayout::hasArea() const
{
    const QSizeF box = size();
    return std::isfinite(box.width()) && std::isfinite(box.height()) && box.width() > 0 && box.height() > 0;
}

TextLayout TextLayout::withPixelSize(double pixelSize) const
{
    return TextLayout(m_glyphs, pixelSize);
}

qsizetype TextLayout::draw(QPainter &painter, const QPointF &topLeft, const QColor &color) const
{
    if (!hasArea())
        return 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(topLeft);
    painter.scale(scale(), scale());
    painter.setPen(color);
    const QRectF reach = reachOf(visibleArea(painter));
    qsizetype drawn = 0;
    for (const QGlyphRun &run : m_glyphs->runs) {
        const QGlyphRun shown = glyphsWithin(run, reach);
        if (shown.glyphIndexes().isEmpty())
            continue;
        painter.drawGlyphRun(QPointF(0, 0), shown);
        drawn += shown.glyphIndexes().size();
    }
    // Underlines are cut to the reach too: their ends then lie beyond anything that shows.
    for (const QRectF &underline : m_glyphs->underlines) {
        if (underline.intersects(reach))
            painter.fillRect(underline.intersected(reach), color);
    }
    painter.restore();
    return drawn;
}

QImage TextLayout::image(const QColor &color) const
{
    if (!hasArea())
        return QImage();
    const QSizeF box = size();
    QImage image(
        int(std::ceil(box.width())), int(std::ceil(box.height())), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QPointF(0, 0), color);
    return image;
}

std::optional<TextLayout> proportionallySized(
    const TextLayout &layout, double targetWidth, const ProportionalSearch &search)
{
    if (!layout.hasArea() || !std::isfinite(targetWidth) || !(search.step > 0))
        return std::nullopt;
    const QSizeF natural = layout.size();
    const double targetHeight = std::round(natural.height() * 100 / natural.width() / 100 * targetWidth);
    if (!std::isfinite(targetHeight) || (targetWidth <= 0 && targetHeight <= 0))
        return std::nullopt;

    const auto sizeAt = [&](qint64 step) { return 1.0 + double(step) * search.step; };
    const auto fills = [&](qint64 step) {
        QSizeF measured = layout.withPixelSize(sizeAt(step)).size();
        if (search.rounding == MeasureRounding::wholePixels)
            measured = QSizeF(std::ceil(measured.width()), std::ceil(measured.height()));
        return measured.width() >= targetWidth && measured.height() >= targetHeight;
    };
    // The measures grow with the size, so the first size that fills the target is found by
    // doubling the step count and then halving the interval, within the largest size allowed.
    const qint64 lastStep = qint64(std::floor((TextLayout::maximumPixelSize - 1.0) / search.step));
    qint64 reached = 0;
    if (!fills(0)) {
        qint64 tooSmall = 0;
        reached = 1;
        while (reached < lastStep && !fills(reached)) {
            tooSmall = reached;
            reached = std::min(lastStep, reached * 2);
        }
        if (!fills(reached))
            return layout.withPixelSize(sizeAt(lastStep));
        while (reached - tooSmall > 1) {
            const qint64 middle = tooSmall + (reached - tooSmall) / 2;
            (fills(middle) ? reached : tooSmall) = middle;
        }
    }
    return layout.withPixelSize(sizeAt(reached));
}

} // namespace platform
