#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

/// One row of the add-watermark list: an icon and a title that light up under the mouse like a
/// menu item (highlight fill, highlighted text, the icon's "Light" variant) and never show a
/// selection. A press and release inside the row emits `clicked`. Main thread.
class KVWatermarkTableRowView : public QWidget
{
    Q_OBJECT
public:
    KVWatermarkTableRowView(const QString &title, const QString &iconName, QWidget *parent = nullptr);

    bool mouseInside() const { return m_mouseInside; }
    /// Stores the state; repaints only when it changed.
    void setMouseInside(bool inside);
    /// Sets the state from where the pointer rests now (a row shown under a still pointer starts lit).
    void updateTrackingAreas();

    QString title() const { return m_title; }
    /// The name of the icon drawn now: the dark one, or its light twin under the mouse.
    QString currentIconName() const;
    /// The colour the title is drawn in now.
    QColor titleColor() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_title;
    QString m_iconName;
    bool m_mouseInside = false;
    bool m_pressed = false;
};
