/*
 * Draws a script watermark's repeated-text pattern over the whole photo frame on the canvas. The
 * constructor sets the delegate, observes the watermark and takes the canvas's background rect as
 * its bounds. renderPattern lays the text out in photo pixels, builds the lattice and paints the
 * pattern into an image scaled down to canvas points. drawContentsInView keeps that image together
 * with a key of every input except the angle, and with the angle it was drawn at. When only the
 * angle differs, it draws the kept image turned by the difference and restarts a single-shot
 * timer; when the timer fires, the next paint renders the pattern exactly.
 */
#include "editor/KVScript.h"

#include "editor/GraphicPath.h"
#include "engine/ScriptLattice.h"
#include "engine/ScriptWatermark.h"
#include "engine/WatermarkText.h"
#include "model/WatermarkGeometry.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTimer>

#include <cmath>

KVScript::KVScript(const std::shared_ptr<KVWatermark> &watermark, KVGraphicPrimitiveDelegate *delegate)
{
    // The delegate must be set before reposition, which reads its background rect.
    setDelegate(delegate);
    observe(watermark);
    reposition();
}

KVScript::~KVScript() = default;

std::optional<QPolygonF> KVScript::bezierPathForDrawing() const
{
    return graphicPath::rectangle(bounds());
}

void KVScript::reposition()
{
    // Without a delegate the bounds are left as they were.
    if (delegate())
        setBounds(delegate()->backgroundRect());
}

QString KVScript::cacheKey(const QSizeF &frameSize, double devicePixelRatio) const
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    // An empty key means nothing to draw, and drawContentsInView then draws nothing.
    if (!watermark || !delegate())
        return {};
    const QSizeF photo = delegate()->backgroundImageSize();
    // Seventeen significant digits keep two different doubles from giving the same string, so any
    // change of size shows in the key.
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    // The angle is left out: a change of angle alone turns the kept pattern (see drawContentsInView).
    return QStringList(
        {watermark->text(), watermark->fontName(), number(watermark->fontSize()),
            watermarkText::color(*watermark).name(QColor::HexArgb), QString::number(watermark->isUnderline()),
            number(watermark->adjustsSizeProportionallyToImage() ? watermark->sizeProportion() : -1),
            number(photo.width()), number(photo.height()), number(frameSize.width()),
            number(frameSize.height()), number(devicePixelRatio)})
        .join(QChar(0));
}

// Every early return yields a null image, which drawContentsInView keeps and then skips drawing.
QImage KVScript::renderPattern(const QSizeF &frameSize, double devicePixelRatio) const
{
    const std::shared_ptr<KVWatermark> &watermark = underlyingWatermark();
    if (!watermark || !delegate() || frameSize.isEmpty())
        return {};
    const QSizeF photoSize = delegate()->backgroundImageSize();
    // The layout and lattice work in whole photo pixels, so a photo less than half a pixel on
    // either side gives an empty size and no pattern.
    const QSize photo(int(watermarkGeometry::roundHalfAwayFromZero(photoSize.width())),
        int(watermarkGeometry::roundHalfAwayFromZero(photoSize.height())));
    if (photo.isEmpty())
        return {};
    const std::optional<platform::TextLayout> text = watermarkText::scriptLayout(*watermark, photo);
    if (!text)
        return {};
    const std::optional<ScriptLattice> lattice =
        ScriptLattice::make(text->size(), watermark->text().size(), photo);
    if (!lattice)
        return {};
    // The image's pixels are the frame's points times the ratio, at least 1×1; for example, a
    // 400×300 point frame at ratio 2 gives 800×600 pixels.
    const QSize pixels = (frameSize * devicePixelRatio).toSize().expandedTo(QSize(1, 1));
    QImage pattern(pixels, QImage::Format_ARGB32_Premultiplied);
    if (pattern.isNull())
        return {};
    pattern.fill(Qt::transparent);
    // With the ratio set, the image is drawn at the frame's size in points.
    pattern.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pattern);
    const double s = delegate()->backgroundScaleFactor();
    // s is photo pixels per canvas point, so the pattern, painted in photo pixels, shrinks to the
    // frame; for example, a 4000-pixel-wide photo at s = 10 fills 400 points.
    painter.scale(1 / s, 1 / s);
    paintScriptPattern(
        painter, *text, *lattice, photo, watermark->rotationAngle(), watermarkText::color(*watermark));
    return pattern;
}

void KVScript::drawContentsInView(QPainter &painter, bool)
{
    const QRectF frame = bounds();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = cacheKey(frame.size(), ratio);
    if (key.isEmpty())
        return;
    // The angle is normalized so that the comparison with m_patternAngle, which is stored the same
    // way, is not fooled by equal angles written differently.
    const double angle = watermarkGeometry::normalizedAngle(underlyingWatermark()->rotationAngle());
    // A change of angle alone re-renders only after the timer has set m_renderExactly; until then
    // the old pattern is reused and turned.
    if (key != m_patternKey || (angle != m_patternAngle && m_renderExactly)) {
        m_pattern = renderPattern(frame.size(), ratio);
        m_patternKey = key;
        m_patternAngle = angle;
        // Clearing the flag means the next change of angle is again shown by turning the kept
        // image.
        m_renderExactly = false;
    }
    if (m_pattern.isNull())
        return;
    // When the angles match, the exact pattern is drawn unturned.
    if (angle == m_patternAngle) {
        painter.drawImage(frame.topLeft(), m_pattern);
        return;
    }
    // While the dial turns the pattern, the last one is turned along with it (both turn about the
    // photo's centre); the exact pattern follows a moment after the angle stops changing.
    painter.save();
    // Unfiltered: this frame lasts only while the dial moves, and must keep up with it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The bounds are the background rect, so the frame's centre is the photo's centre; for
    // example, a pattern drawn at 30 degrees and shown at 45 is turned by 15 degrees about it.
    painter.translate(frame.center());
    painter.rotate(angle - m_patternAngle);
    painter.drawImage(QPointF(-frame.width() / 2, -frame.height() / 2), m_pattern);
    painter.restore();
    // The timer is made on the first turned frame. Because this object owns it, destroying the
    // graphic destroys the timer, and the connection capturing this goes with it.
    if (!m_exactTimer) {
        m_exactTimer = std::make_unique<QTimer>();
        m_exactTimer->setSingleShot(true);
        m_exactTimer->setInterval(exactRenderDelayMilliseconds);
        QObject::connect(m_exactTimer.get(), &QTimer::timeout, [this] {
            m_renderExactly = true;
            if (delegate())
                delegate()->graphicNeedsDisplay(*this);
        });
    }
    // start restarts a running timer, so the exact render comes exactRenderDelayMilliseconds after
    // the last turned frame.
    m_exactTimer->start();
}

void KVScript::settingsChanged(KVWatermarkChangeType)
{
    // The kind of change is ignored; cacheKey and the angle comparison find out at the next paint
    // what needs redrawing.
    postGraphicNotification(KVNotification::graphicDidChange);
}
