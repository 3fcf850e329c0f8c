/*
 * Paints a colour swatch inside a bitmap or a drawn bezel and hands activation to the shared
 * KVColorPanel, which calls back setActiveState and takeUserColor. setColor only repaints;
 * takeUserColor also emits colorChanged, so only the panel's picks are reported.
 */
#include "controls/KVBorderedColorWell.h"

#include "controls/KVColorPanel.h"
#include "controls/KVControlStyle.h"
#include "controls/KVImages.h"

#include <QKeyEvent>
#include <QPainter>

KVBorderedColorWell::KVBorderedColorWell(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

KVBorderedColorWell::~KVBorderedColorWell()
{
    // Clears the panel's active well when it is this one; for any other well it does nothing.
    KVColorPanel::shared().deactivate(this);
}

void KVBorderedColorWell::setColor(const QColor &color)
{
    // An equal colour skips the repaint.
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void KVBorderedColorWell::activate()
{
    KVColorPanel::shared().activate(this);
}

void KVBorderedColorWell::deactivate()
{
    KVColorPanel::shared().deactivate(this);
}

void KVBorderedColorWell::setActiveState(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    update();
}

void KVBorderedColorWell::takeUserColor(const QColor &color)
{
    setColor(color);
    Q_EMIT colorChanged(color);
}

QRectF KVBorderedColorWell::swatchRect() const
{
    // A 44 by 22 well gives a 34 by 14 swatch at (5, 4).
    return QRectF(rect()).adjusted(5, 4, -5, -4);
}

void KVBorderedColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const QRectF inner = swatchRect();
    const QPixmap image = KVImages::named(
        m_isActive ? QStringLiteral("btnWmColorWellPressed") : QStringLiteral("btnWmColorWell"));
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(bounds, image, QRectF(image.rect()));
    } else {
        KVControlStyle::paintDarkBezel(painter, bounds.adjusted(1, 1, -1, -1), 3, KVControlStyle::grey(84));
        painter.setPen(QPen(QColor(0, 0, 0, 191), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    if (m_color.alpha() < 255) {
        // A checkerboard shows through a translucent colour.
        painter.fillRect(inner, Qt::white);
        // Alternating 4-point squares of grey 204 on white, each clipped to the swatch; the colour
        // painted over them then blends by its alpha.
        for (int y = 0; y * 4 < inner.height(); ++y)
            for (int x = (y % 2); x * 4 < inner.width(); x += 2)
                painter.fillRect(QRectF(inner.x() + x * 4, inner.y() + y * 4, 4, 4).intersected(inner),
                    QColor(204, 204, 204));
    }
    painter.fillRect(inner, m_color);
    if (hasFocus())
        KVControlStyle::paintFocusRing(painter, bounds);
}

void KVBorderedColorWell::mousePressEvent(QMouseEvent *event)
{
    // The handler is told for every mouse button, but only the left button toggles the panel.
    m_delegate.notify(this);
    if (event->button() != Qt::LeftButton)
        return;
    if (m_isActive)
        deactivate();
    else
        activate();
}

void KVBorderedColorWell::keyPressEvent(QKeyEvent *event)
{
    // Space, Return and Enter toggle the well like a click but do not notify the click handler.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_isActive ? deactivate() : activate();
        return;
    }
    QWidget::keyPressEvent(event);
}
