/*
 * Paints a horizontal slider as a flat rounded track with the style's own knob on top, and marks
 * user input: each mouse, key and focused-wheel handler sets m_userAction for its duration through
 * UserAction, and the valueChanged connection re-emits as userValueChanged only while that flag is
 * set. barRect, filledRect and tickRects share one geometry derived from the style's handle
 * length.
 */
#include "controls/KVSlider.h"

#include "controls/KVControlStyle.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal barHeight = 5;
constexpr qreal radius = 2;

/// Marks the handling of one user event; value changes inside it are the user's.
class UserAction
{
public:
    // Saves the flag's previous value and restores it on destruction, so a nested handler cannot
    // clear the flag early.
    explicit UserAction(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~UserAction() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};
} // namespace

KVSlider::KVSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        if (m_userAction)
            Q_EMIT userValueChanged(value);
    });
}

void KVSlider::setTrack(Track track)
{
    m_track = track;
    update();
}

QColor KVSlider::fillColor()
{
    return KVControlStyle::accentBlue();
}

QColor KVSlider::bkgColor()
{
    return KVControlStyle::grey(30);
}

QColor KVSlider::tickColor()
{
    return KVControlStyle::grey(126);
}

double KVSlider::filledFraction(int minimum, int maximum, int value)
{
    if (maximum <= minimum)
        return 0;
    return std::clamp((double(value) - minimum) / (double(maximum) - minimum), 0.0, 1.0);
}

int KVSlider::handleLength() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).width();
}

QRectF KVSlider::barRect() const
{
    // The knob's centre travels between half a knob from either end; the track spans that way.
    const qreal inset = handleLength() / 2.0 - 2;
    const qreal middle = height() / 2.0;
    return QRectF(inset, middle - barHeight / 2, width() - 2 * inset, barHeight).adjusted(0, 1, 0, -1);
}

QRectF KVSlider::filledRect() const
{
    if (m_track != Track::filled)
        return {};
    const QRectF bar = barRect();
    // One point short of the exact share; at the minimum the width is negative and nothing is
    // filled. Example: 0.3 of a 184-wide bar gives 54.2.
    const qreal width = filledFraction(minimum(), maximum(), value()) * bar.width() - 1;
    if (!(width > 0))
        return {};
    return QRectF(bar.x(), bar.y(), width, bar.height());
}

QList<QRectF> KVSlider::tickRects() const
{
    QList<QRectF> ticks;
    if (m_track != Track::optimizeLevel || tickPosition() == NoTicks)
        return ticks;
    // Without a tick interval the page step is used, at least 1, so the loop always advances.
    const int interval = tickInterval() > 0 ? tickInterval() : std::max(1, pageStep());
    const QRectF bar = barRect();
    const qreal span = width() - handleLength();
    for (int v = minimum(); v <= maximum(); v += interval) {
        const qreal x =
            QStyle::sliderPositionFromValue(minimum(), maximum(), v, int(span)) + handleLength() / 2.0;
        // Floored to a whole pixel for a sharp 1-wide bar, 3 below the track and 4 high.
        ticks.append(QRectF(std::floor(x), bar.bottom() + 3, 1, 4));
    }
    return ticks;
}

void KVSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bkgColor());
    // A faint rim keeps the dark track visible on the sidebar's equally dark grey.
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.drawRoundedRect(barRect().adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    painter.setPen(Qt::NoPen);
    const QRectF filled = filledRect();
    if (!filled.isEmpty()) {
        painter.setBrush(isEnabled() ? fillColor() : fillColor().darker(160));
        painter.drawRoundedRect(filled, radius, radius);
    }
    // Antialiasing is turned off so the tick bars stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &tick : tickRects())
        painter.fillRect(tick, tickColor());

    QStyleOptionSlider option;
    initStyleOption(&option);
    // Only the handle and no ticks, so the style draws none of its own groove or marks over the
    // custom track.
    option.subControls = QStyle::SC_SliderHandle;
    option.tickPosition = NoTicks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void KVSlider::mousePressEvent(QMouseEvent *event)
{
    // The handler hears of the press before the base class can move the value.
    m_delegate.notify(this);
    UserAction action(m_userAction);
    QSlider::mousePressEvent(event);
}

void KVSlider::mouseMoveEvent(QMouseEvent *event)
{
    UserAction action(m_userAction);
    QSlider::mouseMoveEvent(event);
}

void KVSlider::mouseReleaseEvent(QMouseEvent *event)
{
    UserAction action(m_userAction);
    QSlider::mouseReleaseEvent(event);
}

void KVSlider::keyPressEvent(QKeyEvent *event)
{
    UserAction action(m_userAction);
    QSlider::keyPressEvent(event);
}

void KVSlider::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event goes on to the parent, which can scroll instead.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    UserAction action(m_userAction);
    QSlider::wheelEvent(event);
}
