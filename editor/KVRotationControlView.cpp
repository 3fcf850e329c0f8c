/*
 * Draws a dial, a circle with a handle on it at the current angle, and lets the user drag that
 * handle around the centre. A press must land on the handle's square; any other left press is
 * reported to the delegate as a miss. While dragging, each move turns the pointer position into an
 * angle, stores it and reports it to the delegate, and a label with the angle is drawn beside the
 * pointer. setRotationAngle sets the angle from outside without telling the delegate.
 */
#include "editor/KVRotationControlView.h"

#include "editor/KVGraphicPrimitive.h"
#include "editor/KVRotationControlDelegate.h"
#include "model/WatermarkGeometry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

KVRotationControlView::KVRotationControlView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QColor KVRotationControlView::strokeColor()
{
    return KVGraphicPrimitive::outlineColor();
}

QSize KVRotationControlView::sizeHint() const
{
    // Leaves room around the circle so that a handle drawn on it stays inside the widget.
    const int side = int(2 * circleRadius + 2 * KVGraphicPrimitive::handleDiameter);
    return {side, side};
}

void KVRotationControlView::setRotationAngle(double degrees)
{
    // A non-finite angle is shown as 0.
    m_rotationAngle = std::isfinite(degrees) ? degrees : 0;
    update();
}

QPointF KVRotationControlView::handleCentre(double degrees) const
{
    // Angle 0 puts the handle left of the centre; because y grows downward, 90 puts it straight
    // above the centre.
    const QPointF c = QRectF(rect()).center();
    const double a = degrees * M_PI / 180;
    return {c.x() - circleRadius * std::cos(a), c.y() - circleRadius * std::sin(a)};
}

std::optional<double> KVRotationControlView::angleAtPoint(const QPointF &centre, const QPointF &point)
{
    // This is the inverse of handleCentre. Example: a point straight left of the centre gives
    // atan2(0, positive) = 0, and straight above gives 90. The centre itself has no angle.
    const double right = point.x() - centre.x();
    const double up = centre.y() - point.y();
    if (right == 0 && up == 0)
        return std::nullopt;
    // The handle of angle a lies at (−r·cos a, r·sin a) from the centre, y upwards.
    return watermarkGeometry::normalizedAngle(std::atan2(up, -right) * 180 / M_PI);
}

void KVRotationControlView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = circleRadius;
    painter.setPen(QPen(strokeColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(strokeColor());
    painter.drawEllipse(c, 2, 2);

    painter.save();
    // Rotating the painter by the angle carries (−r, 0) to handleCentre's point; for example, 90
    // degrees takes it straight above the centre.
    painter.translate(c);
    painter.rotate(watermarkGeometry::normalizedAngle(m_rotationAngle));
    painter.setPen(QPen(strokeColor(), 1));
    painter.drawLine(QPointF(0, 0), QPointF(-r, 0));
    painter.setBrush(KVGraphicPrimitive::fillColor());
    painter.setPen(QPen(KVGraphicPrimitive::strokeColor(), 1));
    painter.drawEllipse(QPointF(-r, 0), KVGraphicPrimitive::handleRadius, KVGraphicPrimitive::handleRadius);
    painter.restore();
    drawCursorToolTipIfNeeded(painter);
}

void KVRotationControlView::drawCursorToolTipIfNeeded(QPainter &painter) const
{
    // The label shows only during a drag and after its first move, because a press clears the
    // origin.
    if (!m_interacting || m_tooltipOrigin.isNull())
        return;
    const QString text = KVGraphicPrimitive::angleLabel(m_rotationAngle);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    const double tw = metrics.horizontalAdvance(text);
    const double th = metrics.height();
    // Below and to the right of the cursor.
    const QRectF label(m_tooltipOrigin.x() + 9, m_tooltipOrigin.y() + 17, tw + 16, 24);
    QPainterPath rounded;
    rounded.addRoundedRect(label, 4, 4);
    // A shadow one point lower is filled first, then the label's body on top of it.
    painter.fillPath(rounded.translated(0, 1), QColor(0, 0, 0, int(0.49 * 255 * 0.4)));
    painter.fillPath(rounded, QColor(0, 0, 0, 128));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(
        QRectF(label.center().x() - tw / 2, label.center().y() - th / 2, tw + 1, th), Qt::AlignCenter, text);
}

void KVRotationControlView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF handle = handleCentre(m_rotationAngle);
    const QRectF square(handle.x() - KVGraphicPrimitive::handleRadius,
        handle.y() - KVGraphicPrimitive::handleRadius, KVGraphicPrimitive::handleDiameter,
        KVGraphicPrimitive::handleDiameter);
    // A left press that misses the handle's square starts no drag.
    if (!watermarkGeometry::pointInRect(event->position(), square)) {
        if (m_delegate)
            m_delegate->userDidClickOutsideRotationControl(this);
        return;
    }
    // The drag starts here, but the angle changes only on the first move.
    m_interacting = true;
    m_tooltipOrigin = QPointF();
}

void KVRotationControlView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_interacting)
        return;
    // A move with the button up means the release went elsewhere, so the drag ends as a release
    // would.
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        mouseReleaseEvent(event);
        return;
    }
    m_tooltipOrigin = event->position();
    // A pointer exactly at the centre gives no angle; the label still follows it.
    if (const std::optional<double> angle = angleAtPoint(QRectF(rect()).center(), event->position())) {
        m_rotationAngle = *angle;
        if (m_delegate)
            m_delegate->rotationAngleDidChange(this);
    }
    update();
}

void KVRotationControlView::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_interacting)
        return;
    // Ending the drag only hides the label; the delegate was already told of every angle.
    m_interacting = false;
    update();
}
