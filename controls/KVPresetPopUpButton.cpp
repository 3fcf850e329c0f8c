/*
 * Draws a combo box as a bare title with a chevron: paintEvent takes the text from displayedTitle,
 * places it with titleRect and the chevron with chevron, both measured from the same inset frame,
 * and adds a focus ring while focused. sizeHint measures the title in the italic font, so the
 * width fits either style.
 */
#include "controls/KVPresetPopUpButton.h"

#include "controls/KVControlStyle.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QWheelEvent>

namespace {
constexpr int titleFontSize = 13;
} // namespace

KVPresetPopUpButton::KVPresetPopUpButton(QWidget *parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFont(KVControlStyle::systemFont(titleFontSize));
    // The list opens in the greys of the dark window, like the menus. The list's items are drawn
    // as menu items, which take only the colours set on the list itself.
    setPalette(KVControlStyle::darkMenuPalette(palette()));
    // The list view gets the same palette so its menu-style items pick up the dark colours.
    view()->setPalette(palette());
}

QColor KVPresetPopUpButton::color()
{
    return KVControlStyle::accentBlue();
}

void KVPresetPopUpButton::setIsItalic(bool italic)
{
    // An unchanged value returns before update(), so repeated calls cost no redraw.
    if (m_isItalic == italic)
        return;
    m_isItalic = italic;
    update();
}

QString KVPresetPopUpButton::displayedTitle() const
{
    QString title = currentText();
    title.remove(QLatin1Char('\n'));
    return title;
}

QRectF KVPresetPopUpButton::insetFrame() const
{
    return QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
}

QRectF KVPresetPopUpButton::titleRect(qreal textHeight) const
{
    const QRectF r = insetFrame();
    // The title starts 11 in from the frame and stops 12 before its right edge, clear of the
    // chevron; for a 100×22 widget and 16-high text this gives x 12.5, y 3, width 74.
    return QRectF(r.x() + 11, r.y() + r.height() * 0.5 - textHeight * 0.5, r.width() - 23, textHeight);
}

QPolygonF KVPresetPopUpButton::chevron() const
{
    const QRectF r = insetFrame();
    // The chevron is 7 wide and ends 2 before the frame's right edge; in a 100×22 widget its
    // points are (89.5, 9), (93, 12), (96.5, 9).
    const qreal a = r.x() + r.width() - 7 - 2;
    // Pointing down: the apex 3 points below the ends.
    const qreal c = r.y() + r.height() * 0.5 - 2;
    return QPolygonF({QPointF(a, c), QPointF(a + 3.5, c + 3), QPointF(a + 7, c)});
}

void KVPresetPopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(chevron().translated(0.5, 0.5));
    const QString title = displayedTitle();
    if (!title.isEmpty()) {
        const QFont font = KVControlStyle::systemFont(titleFontSize, m_isItalic);
        const QFontMetricsF metrics(font);
        const QRectF area = titleRect(metrics.height());
        painter.setFont(font);
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(title, Qt::ElideMiddle, area.width()));
    }
    if (hasFocus())
        KVControlStyle::paintFocusRing(painter, QRectF(rect()).adjusted(7, 0, 0, 0));
}

QSize KVPresetPopUpButton::sizeHint() const
{
    const QFontMetrics metrics(KVControlStyle::systemFont(titleFontSize, true));
    // The title's width plus 30 for the margins and chevron, capped at 260; the height is fixed at
    // 22.
    return QSize(std::min(metrics.horizontalAdvance(displayedTitle()) + 30, 260), 22);
}

void KVPresetPopUpButton::showPopup()
{
    // Emitted before the base class opens the list, so receivers act before it shows.
    Q_EMIT willPopUp();
    QComboBox::showPopup();
}

void KVPresetPopUpButton::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event goes on to the parent, which can scroll instead.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
