/*
 * Paints a scroll bar as a lone rounded knob: paintEvent asks the style where the slider sits,
 * keeps only its vertical span across the full bar width, and fills the capsule from knobPath;
 * horizontal bars and bars without a range paint nothing.
 */
#include "controls/KVScroller.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <algorithm>

KVScroller::KVScroller(QWidget *parent)
    : KVScroller(Qt::Vertical, parent)
{ }

KVScroller::KVScroller(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
    , m_knobColor(QColor::fromRgbF(17 / 255.0f, 17 / 255.0f, 17 / 255.0f, 0.9f))
{
    // Not opaque, so whatever lies under the bar shows around the knob.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void KVScroller::setKnobColor(const QColor &color)
{
    m_knobColor = color;
    update();
}

QPainterPath KVScroller::knobPath(const QRectF &knobRect)
{
    QPainterPath path;
    // For the 11-wide bar this gives a 6-wide capsule at x+3, leaving 2 on the right; the radius
    // is 3 unless the knob is shorter than 6.
    const qreal diameter = knobRect.width() - 5;
    if (diameter <= 0 || knobRect.height() <= 0)
        return path;
    // A knob shorter than it is wide keeps its ends round instead of letting the arcs cross.
    const qreal radius = std::min(diameter, knobRect.height()) * 0.5;
    path.addRoundedRect(QRectF(knobRect.x() + 3, knobRect.y(), diameter, knobRect.height()), radius, radius);
    return path;
}

void KVScroller::paintEvent(QPaintEvent *)
{
    if (isHorizontal())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (knob.isEmpty() || maximum() <= minimum())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(knobPath(QRectF(0, knob.y(), width(), knob.height())), m_knobColor);
}
