#pragma once

#include "controls/KVClickHandler.h"

#include <QColor>
#include <QWidget>

/// The watermark panels' colour well: a small dark button with the colour swatch set into it, drawn
/// from "btnWmColorWell" ("btnWmColorWellPressed" while active, that is while the colour panel is
/// open for it), or as a dark rounded frame when those images are missing. The swatch lies 5 points in
/// from the left and right and 4 from the top and bottom.
///
/// A click first tells the click handler, then activates the well, which opens the shared colour
/// panel (a second click on an active well deactivates it). `colorChanged` reports the user's picks
/// only; `setColor` is silent. Main thread.
class KVBorderedColorWell : public QWidget
{
    Q_OBJECT
public:
    explicit KVBorderedColorWell(QWidget *parent = nullptr);
    ~KVBorderedColorWell() override;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    bool isActive() const { return m_isActive; }
    /// Opens the shared colour panel for this well.
    void activate();
    void deactivate();

    KVClickHandler *delegate() const { return m_delegate.get(); }
    void setDelegate(KVClickHandler *delegate) { m_delegate.set(delegate); }

    /// The swatch's rectangle.
    QRectF swatchRect() const;

    QSize sizeHint() const override { return QSize(44, 22); }

Q_SIGNALS:
    /// The user picked `color` in the panel while this well was active.
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class KVColorPanel;
    void setActiveState(bool active);
    void takeUserColor(const QColor &color);

    QColor m_color = Qt::white;
    bool m_isActive = false;
    KVClickHandlerLink m_delegate;
};
