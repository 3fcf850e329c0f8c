/*
 * Paints one options-table row as a dark panel and positions its cell inside it. A drawing style
 * gives the row's place in the watermark group, and together with the first-row flag and header
 * and selection flags it decides which shapes are filled. Changing the style or the first-row flag
 * also moves the held cell, since topGap depends on both. Painting puts the background, body,
 * separator and header down first, then the selection bar on top. Left-button presses that reach
 * the row are turned into the pressed signal.
 */
#include "panels/KVOptionsTableRowView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor grey(int component, qreal alpha = 1.0)
{
    // Builds an opaque-by-default grey from a 0–255 component, applied equally to red, green and
    // blue.
    return QColor::fromRgbF(component / 255.0, component / 255.0, component / 255.0, alpha);
}

constexpr qreal panelInset = 15;
constexpr qreal panelWidth = 302;
constexpr qreal headerHeight = 24;

/// The header strip from `top` to `top + 24`, its top corners rounded.
QPainterPath headerPath(qreal x, qreal top, qreal radius)
{
    const qreal left = x + panelInset;
    const qreal right = left + panelWidth;
    // Starts at the bottom-left corner, climbs to the top-left arc, crosses to the top-right arc
    // and drops to the bottom-right. Only the top corners are rounded, so the strip meets the
    // square-edged body below.
    QPainterPath path(QPointF(left, top + headerHeight));
    path.lineTo(left, top + radius);
    path.arcTo(QRectF(left, top, 2 * radius, 2 * radius), 180, -90);
    path.lineTo(right - radius, top);
    path.arcTo(QRectF(right - 2 * radius, top, 2 * radius, 2 * radius), 90, -90);
    path.lineTo(right, top + headerHeight);
    path.closeSubpath();
    return path;
}

/// The body of the last watermark row: square top corners, rounded bottom corners.
QPainterPath bottomBodyPath(const QRectF &bounds, qreal radius)
{
    const qreal left = bounds.x() + panelInset;
    const qreal right = left + panelWidth;
    const qreal top = bounds.y();
    const qreal bottom = bounds.y() + bounds.height();
    // Traced the mirror way: down the left edge, round the bottom-left and bottom-right corners,
    // then up. The top edge stays square so it joins the middle row above.
    QPainterPath path(QPointF(left, top));
    path.lineTo(left, bottom - radius);
    path.arcTo(QRectF(left, bottom - 2 * radius, 2 * radius, 2 * radius), 180, 90);
    path.lineTo(right - radius, bottom);
    path.arcTo(QRectF(right - 2 * radius, bottom - 2 * radius, 2 * radius, 2 * radius), 270, 90);
    path.lineTo(right, top);
    path.closeSubpath();
    return path;
}

} // namespace

KVOptionsTableRowView::KVOptionsTableRowView(QWidget *parent)
    : QWidget(parent)
    , m_selectionColor(QColor::fromRgbF(31 / 255.0, 139 / 255.0, 245 / 255.0, 1.0))
    , m_bodyFillColor(grey(51))
    , m_headerFillColor(grey(73))
    , m_separatorFillColor(grey(73))
{ }

QColor KVOptionsTableRowView::backgroundColor()
{
    return grey(30);
}

void KVOptionsTableRowView::setDrawingStyle(KVTableCellViewDrawingStyle style)
{
    m_drawingStyle = style;
    // topGap depends on the style, so the cell is moved again as well as repainted.
    placeCell();
    update();
}

void KVOptionsTableRowView::setDrawsHeader(bool draws)
{
    m_drawsHeader = draws;
    update();
}

void KVOptionsTableRowView::setDrawsSelection(bool draws)
{
    m_drawsSelection = draws;
    update();
}

void KVOptionsTableRowView::setIsFirstRow(bool first)
{
    m_isFirstRow = first;
    placeCell();
    update();
}

void KVOptionsTableRowView::setSelected(bool selected)
{
    // Repeating the same value skips the repaint.
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

qreal KVOptionsTableRowView::topGap() const
{
    // Example: a single row that is not the first has a gap of 15; a group row or the first row
    // has 0.
    return m_drawingStyle == KVTableCellViewDrawingStyle::single && !m_isFirstRow ? panelInset : 0;
}

void KVOptionsTableRowView::setCellView(QWidget *cell)
{
    if (m_cellView == cell)
        return;
    // The old cell is hidden only if it is still a child of this row; if the table has already
    // reparented it, it is left alone.
    if (m_cellView && m_cellView->parentWidget() == this)
        m_cellView->hide();
    m_cellView = cell;
    if (!cell)
        return;
    // Reparenting makes the cell paint inside the row, above the panel drawn in paintEvent.
    cell->setParent(this);
    placeCell();
    cell->show();
}

void KVOptionsTableRowView::placeCell()
{
    if (!m_cellView)
        return;
    const int gap = int(topGap());
    // The cell spans the full row width below the gap. With a height of 131 and a gap of 15, it
    // sits at y = 15 and is 116 tall. The height never drops below 0.
    m_cellView->setGeometry(0, gap, width(), std::max(0, height() - gap));
}

void KVOptionsTableRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCell();
}

void KVOptionsTableRowView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Accepting the event stops a left press from propagating to the parent; other buttons go
        // the default route.
        Q_EMIT pressed();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void KVOptionsTableRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter);
    if (m_isSelected && m_drawsSelection)
        drawSelection(painter);
}

void KVOptionsTableRowView::drawBackground(QPainter &painter) const
{
    const QRectF bounds = rect();
    const qreal x = bounds.x();
    const qreal y = bounds.y();
    const qreal h = bounds.height();
    painter.fillRect(bounds, backgroundColor());

    // Every row except the first leaves 15 above its panel. Group rows other than topInGroup draw
    // from y itself and do not use this offset.
    const qreal gap = m_isFirstRow ? 0 : panelInset;
    const qreal top = y + gap;
    bool headerAllowed = false;
    bool separator = false;
    switch (m_drawingStyle) {
    case KVTableCellViewDrawingStyle::single: {
        QPainterPath body;
        // A single row is one rounded rectangle. Its header is painted over the top, matching the
        // rounded top corners.
        body.addRoundedRect(QRectF(x + panelInset, top, panelWidth, h - gap), m_cornerRadius, m_cornerRadius);
        painter.fillPath(body, m_bodyFillColor);
        headerAllowed = true;
        break;
    }
    case KVTableCellViewDrawingStyle::topInGroup:
        // The top group row's body starts below the 24-pixel header, so the header path alone
        // supplies its rounded top corners.
        painter.fillRect(
            QRectF(x + panelInset, top + headerHeight, panelWidth, h - gap - headerHeight), m_bodyFillColor);
        headerAllowed = true;
        separator = true;
        break;
    case KVTableCellViewDrawingStyle::middleInGroup:
        painter.fillRect(QRectF(x + panelInset, y, panelWidth, h), m_bodyFillColor);
        separator = true;
        break;
    case KVTableCellViewDrawingStyle::bottomInGroup:
        painter.fillPath(bottomBodyPath(bounds, m_cornerRadius), m_bodyFillColor);
        break;
    }
    // Top and middle rows draw a 1-pixel line on their bottom edge, separating them from the next
    // group row; the bottom row has none.
    if (separator)
        painter.fillRect(QRectF(x + panelInset, y + h - 1, panelWidth, 1), m_separatorFillColor);
    if (headerAllowed && m_drawsHeader) {
        painter.fillPath(headerPath(x, top, m_cornerRadius), m_headerFillColor);
        // A faint 1-pixel line under the header sets it off from the body.
        painter.fillRect(QRectF(x + panelInset, top + headerHeight, panelWidth, 1), QColor(0, 0, 0, 10));
    }
}

void KVOptionsTableRowView::drawSelection(QPainter &painter) const
{
    const QRectF bounds = rect();
    const qreal x = bounds.x() + panelInset;
    const qreal y = bounds.y();
    const qreal h = bounds.height();
    const qreal gap = m_isFirstRow ? 0 : panelInset;
    QRectF bar;
    switch (m_drawingStyle) {
    case KVTableCellViewDrawingStyle::single:
        // The 2-pixel bar starts 25 below the panel top, just under the 24-pixel header and its
        // line. For a non-first single row 131 tall, the bar runs from y = 40 for 131 − 15 − 28 =
        // 88.
        bar = QRectF(x, y + gap + 25, 2, h - gap - 28);
        break;
    case KVTableCellViewDrawingStyle::topInGroup:
        bar = QRectF(x, y + gap + 25, 2, h - gap - 26);
        break;
    case KVTableCellViewDrawingStyle::middleInGroup:
        // Middle rows stop 1 pixel short so the bar does not cover the separator.
        bar = QRectF(x, y, 2, h - 1);
        break;
    case KVTableCellViewDrawingStyle::bottomInGroup:
        bar = QRectF(x, y, 2, h - 5);
        break;
    }
    painter.fillRect(bar, m_selectionColor);
}
