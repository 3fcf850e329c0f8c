#pragma once

#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

/// The floating label of the canvas that shows an angle or a size during a drag: white bold text
/// on a dark, rounded, translucent box. The canvas shows it at full opacity on every update and
/// fades it out a moment after the last one.
class KVToolTipView : public QWidget
{
    Q_OBJECT
public:
    explicit KVToolTipView(QWidget *parent = nullptr);

    QString stringValue() const { return m_string; }
    void setStringValue(const QString &string);

    /// Full opacity at once, stopping a running fade.
    void showOpaque();
    /// Fades to transparent (the view stays visible, as a transparent label).
    void fadeOut();
    double opacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_string;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
};
