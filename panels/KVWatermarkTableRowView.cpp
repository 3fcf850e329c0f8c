/*
 * Draws one row of the add list and turns a left press followed by a release inside it into
 * clicked. m_mouseInside drives the fill, the title colour and the icon choice in paintEvent, and
 * it is set on enter, leave and show, and through setMouseInside. m_pressed records a left press
 * and is cleared on leave and on release, so a press that leaves the row before release emits
 * nothing.
 */
#include "panels/KVWatermarkTableRowView.h"

#include "controls/KVControlStyle.h"
#include "controls/KVImages.h"
#include "panels/KVWatermarkTypeMenu.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The row is 28 tall, the icon 18 square, with a 10-pixel inset and an 8-pixel gap before the
// title.
constexpr int rowHeight = 28;
constexpr int iconSide = 18;
constexpr int leftInset = 10;
constexpr int titleGap = 8;
} // namespace

KVWatermarkTableRowView::KVWatermarkTableRowView(
    const QString &title, const QString &iconName, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_iconName(iconName)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFixedHeight(rowHeight);
}

void KVWatermarkTableRowView::setMouseInside(bool inside)
{
    if (m_mouseInside == inside)
        return;
    m_mouseInside = inside;
    update();
}

void KVWatermarkTableRowView::updateTrackingAreas()
{
    // A hidden row is never lit, wherever the pointer is.
    setMouseInside(isVisible() && rect().contains(mapFromGlobal(QCursor::pos())));
}

QString KVWatermarkTableRowView::currentIconName() const
{
    const QString name = watermarkTypeIconName(m_iconName, m_mouseInside);
    // Falls back to the stored name when the swapped icon is not among the images.
    return KVImages::exists(name) ? name : m_iconName;
}

QColor KVWatermarkTableRowView::titleColor() const
{
    return m_mouseInside ? palette().color(QPalette::HighlightedText) : QColor(Qt::black);
}

QSize KVWatermarkTableRowView::sizeHint() const
{
    const QFontMetrics metrics(KVControlStyle::systemFont(13));
    // The width adds the inset, the icon, the gap and the title's advance, then two insets of
    // right margin. For example, a 100-pixel title gives 10 + 18 + 8 + 100 + 20 = 156.
    return {leftInset + iconSide + titleGap + metrics.horizontalAdvance(m_title) + 2 * leftInset, rowHeight};
}

void KVWatermarkTableRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_mouseInside)
        painter.fillRect(rect(), palette().color(QPalette::Highlight));
    const QPixmap icon = KVImages::named(currentIconName());
    // Vertically centred: in a 28-high row the icon starts at y 5.
    const QRect iconRect(leftInset, (height() - iconSide) / 2, iconSide, iconSide);
    if (!icon.isNull())
        painter.drawPixmap(iconRect, icon);
    painter.setFont(KVControlStyle::systemFont(13));
    painter.setPen(titleColor());
    // right() + 1 is the icon's right edge, 28, so the text starts at 36.
    const int textLeft = iconRect.right() + 1 + titleGap;
    painter.drawText(QRect(textLeft, 0, width() - textLeft - leftInset, height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

void KVWatermarkTableRowView::enterEvent(QEnterEvent *)
{
    setMouseInside(true);
}

void KVWatermarkTableRowView::leaveEvent(QEvent *)
{
    setMouseInside(false);
    m_pressed = false;
}

void KVWatermarkTableRowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTrackingAreas();
}

void KVWatermarkTableRowView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void KVWatermarkTableRowView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT clicked();
}
