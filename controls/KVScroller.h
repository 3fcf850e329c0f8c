#pragma once

#include <QColor>
#include <QPainterPath>
#include <QScrollBar>

/// A slim scroll bar for the dark screens: it draws only a rounded knob, with no slot and no
/// arrows, and only when it stands upright; a horizontal one draws nothing at all but still
/// scrolls with the mouse and the wheel.
class KVScroller : public QScrollBar
{
    Q_OBJECT
public:
    /// Thickness of the small scroll bars the scroll views lay over their content.
    static constexpr int smallThickness = 11;

    explicit KVScroller(QWidget *parent = nullptr);
    explicit KVScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

    QColor knobColor() const { return m_knobColor; }
    void setKnobColor(const QColor &color);

    /// True when the bar is wider than high.
    bool isHorizontal() const { return width() > height(); }

    /// The capsule the knob is drawn as, for a knob rectangle of the bar: 3 points in from the
    /// left side and 2 from the right, with round ends.
    static QPainterPath knobPath(const QRectF &knobRect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_knobColor;
};
