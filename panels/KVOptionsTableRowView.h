#pragma once

#include "panels/KVOptionsViewEnums.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

/// One row of the options table: it paints the dark panel behind its cell (body, header strip,
/// separator and selection bar, by the row's place in the watermark group) and holds the cell in
/// the part of the row below the gap that separates it from the row above.
///
/// The geometry is fixed: the panel is 302 pixels wide, 15 pixels in from the row's left edge.
/// The row does not own the cell's lifetime beyond holding it as a child: the options table takes
/// the cell back before the row is dropped. Main thread only.
class KVOptionsTableRowView : public QWidget
{
    Q_OBJECT
public:
    explicit KVOptionsTableRowView(QWidget *parent = nullptr);

    QColor selectionColor() const { return m_selectionColor; }
    QColor bodyFillColor() const { return m_bodyFillColor; }
    QColor headerFillColor() const { return m_headerFillColor; }
    QColor separatorFillColor() const { return m_separatorFillColor; }
    qreal cornerRadius() const { return m_cornerRadius; }

    KVTableCellViewDrawingStyle drawingStyle() const { return m_drawingStyle; }
    void setDrawingStyle(KVTableCellViewDrawingStyle style);
    bool drawsHeader() const { return m_drawsHeader; }
    void setDrawsHeader(bool draws);
    bool drawsSelection() const { return m_drawsSelection; }
    void setDrawsSelection(bool draws);
    bool isFirstRow() const { return m_isFirstRow; }
    void setIsFirstRow(bool first);

    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

    /// The grey behind the panels (30/255).
    static QColor backgroundColor();
    /// Space above the panel of a `single` row that is not the first row of the table.
    qreal topGap() const;

    /// Puts the cell below the top gap; null takes the cell out. The previous cell is hidden and
    /// handed back to the caller's care (its parent is left unchanged).
    void setCellView(QWidget *cell);
    QWidget *cellView() const { return m_cellView; }

Q_SIGNALS:
    /// A press on the row that no control inside it took.
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void drawBackground(QPainter &painter) const;
    void drawSelection(QPainter &painter) const;
    void placeCell();

    const QColor m_selectionColor;
    const QColor m_bodyFillColor;
    const QColor m_headerFillColor;
    const QColor m_separatorFillColor;
    const qreal m_cornerRadius = 4.0;
    KVTableCellViewDrawingStyle m_drawingStyle = KVTableCellViewDrawingStyle::single;
    bool m_drawsHeader = true;
    bool m_drawsSelection = true;
    bool m_isFirstRow = false;
    bool m_isSelected = false;
    QPointer<QWidget> m_cellView;
};
