#pragma once

#include <QColor>
#include <QWidget>

/// A flat progress bar for the dark screens: a grey track, filled from its left edge with blue in
/// proportion to where `doubleValue` stands between `minValue` and `maxValue`. The processing
/// screen keeps the range 0 to 100 and sets the value as files finish.
class KVProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit KVProgressIndicator(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    QColor progressColor() const { return m_progressColor; }

    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    double doubleValue() const { return m_doubleValue; }
    /// Each setter stores the value and redraws the bar.
    void setMinValue(double value);
    void setMaxValue(double value);
    void setDoubleValue(double value);

    /// The filled part of the range, from 0 to 1: (value − min) / (max − min), clamped; 0 for an
    /// empty or reversed range or a value that is not a number.
    static double filledFraction(double minValue, double maxValue, double value);
    /// The filled rectangle inside `bounds` (empty when nothing is filled).
    QRectF progressRect(const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QColor m_backgroundColor;
    const QColor m_progressColor;
    double m_minValue = 0;
    double m_maxValue = 100;
    double m_doubleValue = 0;
};
