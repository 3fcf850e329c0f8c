/*
 * Plays a list of frames on a QBasicTimer. setAnimation starts again from the first frame, each
 * tick advances the index modulo the frame count, and paintEvent draws the current frame scaled to
 * fit and centred. The timer runs only while the view is visible and has a usable animation; the
 * show and hide events start and stop it.
 */
#include "controls/KVAnimationView.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

KVAnimationView::KVAnimationView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void KVAnimationView::setAnimation(const KVImageExtras::AnimationFrames &animation)
{
    m_animation = animation;
    m_currentFrame = 0;
    // Stops the timer first because resume skips a timer that is already running, and the new
    // interval would otherwise not take effect.
    m_timer.stop();
    resume();
    update();
}

int KVAnimationView::frameInterval() const
{
    // The negated test also treats a NaN duration as none. Example: 2 seconds over 8 frames gives
    // 250 ms; the result is rounded and at least 1 ms.
    if (m_animation.frames.isEmpty() || !(m_animation.duration > 0))
        return 0;
    return std::max(1, int(std::lround(m_animation.duration * 1000.0 / m_animation.frames.size())));
}

void KVAnimationView::resume()
{
    if (!m_timer.isActive() && hasAnimation() && isVisible())
        m_timer.start(frameInterval(), Qt::PreciseTimer, this);
}

void KVAnimationView::timerEvent(QTimerEvent *event)
{
    // Other timers on this object go to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_currentFrame = (m_currentFrame + 1) % int(m_animation.frames.size());
    update();
}

void KVAnimationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    resume();
}

void KVAnimationView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void KVAnimationView::paintEvent(QPaintEvent *)
{
    if (m_animation.frames.isEmpty())
        return;
    // The modulo keeps the index in range even if it is stale for the current frame list.
    const QImage &frame = m_animation.frames.at(m_currentFrame % int(m_animation.frames.size()));
    if (frame.isNull())
        return;
    const QSizeF frameSize = frame.deviceIndependentSize();
    QSizeF drawn = frameSize.scaled(size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), drawn);
    target.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}
