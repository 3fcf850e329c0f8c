/*
 * Draws a flat progress bar: each setter stores its number and asks for a repaint, and paintEvent
 * fills the grey track, then the blue part from progressRect, whose width comes from
 * filledFraction.
 */
#include "controls/KVProgressIndicator.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

KVProgressIndicator::KVProgressIndicator(QWidget *parent)
    : QWidget(parent)
    , m_backgroundColor(QColor::fromRgbF(51 / 255.0, 51 / 255.0, 51 / 255.0, 1.0))
    , m_progressColor(QColor::fromRgbF(31 / 255.0, 139 / 255.0, 245 / 255.0, 1.0))
{ }

void KVProgressIndicator::setMinValue(double value)
{
    m_minValue = value;
    update();
}

void KVProgressIndicator::setMaxValue(double value)
{
    m_maxValue = value;
    update();
}

void KVProgressIndicator::setDoubleValue(double value)
{
    m_doubleValue = value;
    update();
}

double KVProgressIndicator::filledFraction(double minValue, double maxValue, double value)
{
    const double range = maxValue - minValue;
    // The negated test also catches a NaN range; an infinite range returns 0 as well.
    if (!(range > 0) || !std::isfinite(range))
        return 0;
    const double fraction = (value - minValue) / range;
    if (std::isnan(fraction))
        return 0;
    // Example: min 0, max 100, value 25 gives 0.25; values past either end clamp to 0 or 1.
    return std::clamp(fraction, 0.0, 1.0);
}

QRectF KVProgressIndicator::progressRect(const QRectF &bounds) const
{
    // A fraction of 0.25 on a 200-wide track gives a 50-wide filled rectangle.
    const double width = filledFraction(m_minValue, m_maxValue, m_doubleValue) * bounds.width();
    if (!(width > 0))
        return {};
    return QRectF(bounds.x(), bounds.y(), width, bounds.height());
}

void KVProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, m_backgroundColor);
    const QRectF filled = progressRect(bounds);
    if (!filled.isEmpty())
        painter.fillRect(filled, m_progressColor);
}
