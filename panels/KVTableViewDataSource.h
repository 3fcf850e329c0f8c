#pragma once

#include <QtGlobal>

class KVOptionsTableRowView;
class KVTableView;
class QWidget;

/// What the options table asks of its owner. Every answer is computed when asked: the table keeps
/// no data of its own beyond the widgets of the rows it shows.
class KVTableViewDataSource
{
public:
    virtual ~KVTableViewDataSource() = default;

    virtual qint64 numberOfRows(KVTableView *tableView) = 0;
    virtual qreal heightOfRow(KVTableView *tableView, qint64 row) = 0;
    /// The cell of the row, usually from `KVTableView::makeViewWithIdentifier`; null for none.
    virtual QWidget *viewForRow(KVTableView *tableView, qint64 row) = 0;
    /// A new row view for the row; the table takes ownership.
    virtual KVOptionsTableRowView *rowViewForRow(KVTableView *tableView, qint64 row) = 0;
    /// The selected row changed, by the user or by the table's owner.
    virtual void selectionDidChange(KVTableView *) { }
};
