/*
 * Draws the canvas's drag label and fades it. The canvas sets the text with `setStringValue`,
 * calls `showOpaque` on each update and `fadeOut` afterwards. Both act on one opacity effect,
 * which the fade animation drives, so whichever was called last decides the opacity.
 */
#include "editor/KVToolTipView.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <cmath>

KVToolTipView::KVToolTipView(QWidget *parent)
    : QWidget(parent)
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    // Mouse events pass through the label to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(250);
    // Only the end value is fixed; `fadeOut` sets the start each time.
    m_fade->setEndValue(0.0);
}

void KVToolTipView::setStringValue(const QString &string)
{
    m_string = string;
    update();
}

void KVToolTipView::showOpaque()
{
    // Stopping first keeps a running fade from lowering the opacity again on its next step.
    m_fade->stop();
    m_opacity->setOpacity(1.0);
}

void KVToolTipView::fadeOut()
{
    m_fade->stop();
    // Starting from the current opacity lets a fade begun part way, for example at 0.6, go on from
    // there instead of jumping back to 1.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->start();
}

double KVToolTipView::opacity() const
{
    return m_opacity->opacity();
}

void KVToolTipView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 4, 4);
    // A shadow one pixel lower, alpha int(0.49 * 255 * 0.4) = 49, painted under the box at alpha
    // 128.
    painter.fillPath(rounded.translated(0, 1), QColor(0, 0, 0, int(0.49 * 255 * 0.4)));
    painter.fillPath(rounded, QColor(0, 0, 0, 128));
    if (m_string.isEmpty())
        return;
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    // Rounded up, plus one pixel in the rectangle below, so the centred text is not clipped.
    const double w = std::ceil(metrics.horizontalAdvance(m_string));
    const double h = metrics.height();
    painter.drawText(
        QRectF(box.center().x() - w / 2, box.center().y() - h / 2, w + 1, h), Qt::AlignCenter, m_string);
}
