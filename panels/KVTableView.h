#pragma once

#include "controls/KVScrollView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class KVOptionsTableRowView;
class KVTableViewDataSource;

/// The options table: one column of rows of fixed heights, each row a live panel (a cell) on a
/// painted row view, in a scroll view whose slim dark scroller lies over the rows' right margin.
/// Its data source answers the row count, heights, cells and
/// row views on every reload; the table keeps one selected row at most.
///
/// Cells are reused by identifier: a reload takes every cell out of its row into a pool, and
/// `makeViewWithIdentifier` hands pooled cells out again before it makes a new one with the
/// factory registered for that identifier. Cells are never deleted while the table lives, and old
/// row views are deleted only once control returns to the event loop, so a cell may reload the
/// table from inside one of its own handlers.
///
/// Keyboard: a press on a row's background selects the row and gives the table the focus (a press
/// on no row clears the selection); while
/// the table itself has the focus, Up and Down select the row above or below (from no selection,
/// Down selects the first row and Up the last) and scroll it into view, Home and End scroll to the
/// top or bottom without changing the selection, and Page Up and Page Down scroll by a page. Keys
/// typed into a control of a panel stay with that control. Tab walks from the table through the
/// panels' controls in row order, top to bottom and left to right within a panel, whichever pooled
/// cell a row holds. Main thread only.
class KVTableView : public KVScrollView
{
    Q_OBJECT
public:
    using CellFactory = std::function<QWidget *()>;

    explicit KVTableView(QWidget *parent = nullptr);
    ~KVTableView() override;

    void setDataSource(KVTableViewDataSource *dataSource) { m_dataSource = dataSource; }

    /// Registers how cells of an identifier are made; a later registration replaces the factory.
    void registerCellFactory(const QString &identifier, CellFactory factory);
    bool hasCellFactory(const QString &identifier) const { return m_factories.contains(identifier); }
    /// A pooled cell of the identifier, else a new one from its factory; null when no factory is
    /// registered or the factory makes none.
    QWidget *makeViewWithIdentifier(const QString &identifier);
    /// The identifier a cell was made under; empty for other widgets.
    static QString identifierOfView(const QWidget *view);

    /// Asks the data source for every row again. The selected row stays selected when it still
    /// exists; otherwise the selection is cleared (and the data source told). A field of a panel
    /// that is still being typed in loses the focus to the table first without storing its text:
    /// the rows show the settings as they are now (a preset just applied, say), never a stale edit
    /// written over them. Commands that read the settings commit typing before (`commitEditing`).
    void reloadData();

    qint64 numberOfRows() const { return m_rows.size(); }
    qint64 selectedRow() const { return m_selectedRow; }
    /// Selects one row (-1 or an index out of range clears the selection); the data source is told
    /// only when the selection changes.
    void selectRow(qint64 row);
    void deselectAll() { selectRow(-1); }

    /// The row whose cell is the view or holds it; -1 for any other view. Creates nothing.
    qint64 rowForView(const QWidget *view) const;
    /// The cell shown at the row, or null; creates nothing.
    QWidget *viewAtRow(qint64 row) const;
    /// The row view of the row, or null; creates nothing.
    KVOptionsTableRowView *rowViewAtRow(qint64 row) const;
    /// Space above the first row and below the last one, inside the scrolled content (so rows
    /// scroll through it); none at first.
    void setContentInsets(int top, int bottom);
    int topContentInset() const { return m_topInset; }
    int bottomContentInset() const { return m_bottomInset; }

    /// Top edge of the row in the table's content.
    int rowTop(qint64 row) const;
    void scrollRowToVisible(qint64 row);

    /// Ends the editing of a field inside the table, so that what was typed is committed.
    void commitEditing();

Q_SIGNALS:
    /// The visible part of the rows moved (the table scrolled).
    void boundsDidChange();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    /// A press below or between the rows (on no row) clears the selection.
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Row
    {
        QPointer<KVOptionsTableRowView> rowView;
        int height = 0;
    };

    void dropUncommittedEditing();
    void takeCellsIntoPool();
    void layoutRows();
    /// Selects the row `step` rows away from the selected one, within the table, and shows it.
    void moveSelection(int step);
    /// Chains the panels' controls after the table in row order.
    void updateTabOrder();

    KVTableViewDataSource *m_dataSource = nullptr;
    QWidget *m_content;
    QWidget *m_poolHolder;
    QList<Row> m_rows;
    QHash<QString, CellFactory> m_factories;
    QHash<QString, QList<QPointer<QWidget>>> m_pool;
    qint64 m_selectedRow = -1;
    int m_topInset = 0;
    int m_bottomInset = 0;
};
