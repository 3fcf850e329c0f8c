/*
 * A QPushButton that picks one of three piece sets by state, draws the left cap, stretched middle
 * and right cap itself, then the elided title and, with focus, a focus ring. An incomplete set for
 * the current state falls back to the faded normal set when disabled, or else to QPushButton's own
 * painting. Only the normal set feeds the size hint.
 */
#include "controls/KVThreePartImageButton.h"

#include "controls/KVControlStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int titleFontSize = 13;
} // namespace

KVThreePartImageButton::KVThreePartImageButton(QWidget *parent)
    : KVThreePartImageButton(QString(), parent)
{ }

KVThreePartImageButton::KVThreePartImageButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    setFont(KVControlStyle::systemFont(titleFontSize));
}

void KVThreePartImageButton::setNormalPieces(const Pieces &pieces)
{
    m_normal = pieces;
    // Only the normal pieces shape sizeHint, so only this setter updates the geometry.
    updateGeometry();
    update();
}

void KVThreePartImageButton::setPressedPieces(const Pieces &pieces)
{
    m_pressed = pieces;
    update();
}

void KVThreePartImageButton::setDisabledPieces(const Pieces &pieces)
{
    m_disabled = pieces;
    update();
}

KVThreePartImageButton::Pieces KVThreePartImageButton::currentPieces() const
{
    // Checked before isDown, so a disabled button held down still shows its disabled pieces.
    if (!isEnabled())
        return m_disabled;
    if (isDown())
        return m_pressed;
    return m_normal;
}

QSize KVThreePartImageButton::sizeHint() const
{
    if (!m_normal.isComplete())
        return QPushButton::sizeHint();
    const QFontMetrics metrics(font());
    // The caps' device-independent widths, so high-density pixmaps count at their logical size.
    const int caps =
        int(m_normal.left.deviceIndependentSize().width() + m_normal.right.deviceIndependentSize().width());
    // Caps 10 + 10 and a 50-pixel title give 50 + 20 + 24 = 94; a 10-pixel title gives 54, raised
    // to the 64 minimum.
    const int width = std::max(metrics.horizontalAdvance(text()) + caps + 24, 64);
    return QSize(width, int(m_normal.right.deviceIndependentSize().height()));
}

void KVThreePartImageButton::paintEvent(QPaintEvent *event)
{
    Pieces pieces = currentPieces();
    QPainter painter(this);
    if (!isEnabled() && !pieces.isComplete() && m_normal.isComplete()) {
        // Without disabled pieces, the normal ones faded: the platform's light bezel would not read
        // on the dark panels.
        painter.setOpacity(0.5);
        pieces = m_normal;
    }
    if (!pieces.isComplete()) {
        // The painter is ended so the base class can open its own on this widget.
        painter.end();
        QPushButton::paintEvent(event);
        return;
    }
    KVControlStyle::drawThreePart(painter, QRectF(rect()), pieces.left, pieces.fill, pieces.right);
    if (!text().isEmpty()) {
        const QFontMetricsF metrics(font());
        const qreal textHeight = metrics.height();
        // One text line tall and vertically centred; the 4-pixel side insets match the width − 8
        // that the title is elided to.
        const QRectF area(0, height() * 0.5 - textHeight * 0.5, width(), textHeight);
        painter.setFont(font());
        painter.setPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 69));
        painter.drawText(area.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
            metrics.elidedText(text(), Qt::ElideRight, area.width() - 8));
    }
    if (hasFocus())
        KVControlStyle::paintFocusRing(
            painter, QRectF(rect()).adjusted(1, 1, -1, -1), QColor(255, 255, 255, 200));
}
