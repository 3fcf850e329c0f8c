#pragma once

#include "controls/KVImageExtras.h"

#include <QBasicTimer>
#include <QWidget>

/// Plays prepared frames one after the other, each for the same time, and starts over after the
/// last one, for as long as the view is shown. The frames are drawn whole (never blended), scaled
/// to fit the view and centred. Playing stops while the view is hidden and resumes when it shows.
class KVAnimationView : public QWidget
{
    Q_OBJECT
public:
    explicit KVAnimationView(QWidget *parent = nullptr);

    /// Plays these frames from the first, each for `animation.duration` divided by the number of
    /// frames. No frames, or no duration, leaves the view empty.
    void setAnimation(const KVImageExtras::AnimationFrames &animation);
    bool hasAnimation() const { return !m_animation.frames.isEmpty() && frameInterval() > 0; }
    const KVImageExtras::AnimationFrames &animation() const { return m_animation; }

    /// Whether frames are advancing now.
    bool isPlaying() const { return m_timer.isActive(); }
    /// Starts playing again when it stopped (for example after the view was hidden).
    void resume();
    int currentFrame() const { return m_currentFrame; }
    /// The time one frame shows, in milliseconds (0 without an animation).
    int frameInterval() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KVImageExtras::AnimationFrames m_animation;
    QBasicTimer m_timer;
    int m_currentFrame = 0;
};
