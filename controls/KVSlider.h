#pragma once

#include "controls/KVClickHandler.h"

#include <QColor>
#include <QSlider>

/// The option panels' horizontal slider: the platform's knob over a flat dark track. The `filled`
/// track shows the part from the start to the value in blue (opacity, quality); the
/// `optimizeLevel` track stays dark whatever the value and shows its tick marks as grey bars.
///
/// A press first tells the click handler, before any value changes. `userValueChanged` reports only
/// the user's changes (drag, click, keys, wheel with focus), never values the program sets. The wheel
/// changes nothing unless the slider has keyboard focus. Main thread.
class KVSlider : public QSlider
{
    Q_OBJECT
public:
    enum class Track { filled, optimizeLevel };

    explicit KVSlider(QWidget *parent = nullptr);

    Track track() const { return m_track; }
    void setTrack(Track track);

    KVClickHandler *delegate() const { return m_delegate.get(); }
    void setDelegate(KVClickHandler *delegate) { m_delegate.set(delegate); }

    static QColor fillColor();
    static QColor bkgColor();
    static QColor tickColor();

    /// The share of the track to fill: (value − min) / (max − min) clamped to 0…1; 0 for an empty
    /// range.
    static double filledFraction(int minimum, int maximum, int value);
    /// The track's rectangle, and the filled part of it (empty when nothing is filled).
    QRectF barRect() const;
    QRectF filledRect() const;
    /// The tick bars of the optimisation-level track.
    QList<QRectF> tickRects() const;

Q_SIGNALS:
    void userValueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int handleLength() const;

    Track m_track = Track::filled;
    KVClickHandlerLink m_delegate;
    bool m_userAction = false;
};
