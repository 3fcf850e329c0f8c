#pragma once

#include "model/KVWatermark.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class KVWatermarkTableRowView;

/// The list in the add-watermark popover: one row per kind of watermark (row = the kind's raw
/// value); one click on a row adds a watermark of that kind at the end of the stack, and a click
/// in the list's margin above or below the rows adds one of the default text kind.
///
/// Adding hands a new default watermark to `appendWatermark` (the owner of the stack appends it),
/// then gives it the clicked kind (which posts "watermarkSettingsDidChange" with "typeChanged"
/// when that differs from the default text kind), then posts "userDidAddWatermark" and
/// "bulkSettingsDidChange" with the list as object. Rows are never deleted while the list lives,
/// so a table reload triggered by those notifications cannot pull a row from under its own click.
/// Main thread only.
class KVWatermarksTableViewController : public QWidget
{
    Q_OBJECT
public:
    using AppendWatermark = std::function<void(std::shared_ptr<KVWatermark>)>;

    explicit KVWatermarksTableViewController(AppendWatermark appendWatermark, QWidget *parent = nullptr);

    /// The object the list's notifications carry.
    const void *notificationObject() const { return static_cast<const QWidget *>(this); }

    static qint64 numberOfRows() { return 4; }
    KVWatermarkTableRowView *rowView(qint64 row) const;

    /// Adds a watermark of the clicked row's kind; a row outside 0 to 3 adds the default text kind.
    void addSelectedWatermark(qint64 clickedRow);

protected:
    /// A press and release in the list outside every row (its margins) is a click on no row.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AppendWatermark m_appendWatermark;
    bool m_pressedOutsideRows = false;
    QList<KVWatermarkTableRowView *> m_rows;
};
