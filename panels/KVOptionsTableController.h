#pragma once

#include "panels/KVOptionsViewEnums.h"
#include "panels/KVTableViewDataSource.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace platform {
struct Notification;
}

class KVOptionsHost;
class KVOptionsSelectionLink;
class KVTableView;

/// The name of the form a cell of the identifier is built from (also the cell's object name).
QString nibName(KVOptionsViewIdentifier identifier);

/// The sidebar's options table as the editor sees it: one row per watermark of the host's stack
/// (list order), then one row per enabled setting in the order resize, optimize, format, exif,
/// rename. Nothing is stored: every answer is computed from the host when the table asks.
///
/// It answers the table's questions (row count, heights, cells, row views), tells each cell it hands
/// out its row, maps the selected row to the preview's graphic and rotation control through the
/// selection link, selects the row of a cell that posts "selectedSettingsDidChange", and offers the
/// editor's reload and scroll helpers.
/// Cells come from the factories registered per identifier; the five settings cells are
/// registered at construction, the watermark cells by `registerCellKind`. Main thread only.
class KVOptionsTableController : public QObject, public KVTableViewDataSource
{
    Q_OBJECT
public:
    using CellFactory = std::function<QWidget *(KVOptionsHost &host)>;

    /// `emptyOptionsBar` (optional) is shown instead of the table while it has no rows.
    KVOptionsTableController(KVOptionsHost &host, KVTableView *tableView, QWidget *emptyOptionsBar = nullptr,
        QObject *parent = nullptr);
    ~KVOptionsTableController() override;

    KVTableView *tableView() const { return m_tableView; }
    /// The preview side of the selection; null (the default) links to nothing.
    void setSelectionLink(KVOptionsSelectionLink *link) { m_selectionLink = link; }
    void registerCellKind(KVOptionsViewIdentifier identifier, CellFactory factory);

    /// Identifiers of the enabled settings, in the fixed order.
    QList<KVOptionsViewIdentifier> enabledOptionRows() const;
    /// The identifier of the row's cell; none beyond the known rows.
    std::optional<KVOptionsViewIdentifier> identifierOfRow(qint64 row) const;
    qint64 numberOfWatermarkRows() const;

    qint64 numberOfOptionRows();
    qreal heightOfOptionRow(qint64 row) const;
    QWidget *optionCellView(qint64 row);
    KVOptionsTableRowView *optionRowView(qint64 row) const;

    /// Reloads the table and selects the row index selected before, when it still exists (the
    /// row may now hold another panel); a vanished row leaves nothing selected.
    void reloadOptionsAndRestoreSelection();
    /// Scrolls the enabled setting's row into view; a disabled setting does nothing.
    void scrollToOptionRow(KVOptionsViewIdentifier identifier);
    /// The row of the cell that posted the notification, from the row the notification carries;
    /// none when that row no longer shows the posting cell, or the poster is no cell of the table.
    std::optional<qint64> rowOfPostingCell(const platform::Notification &notification) const;
    /// The answer to "selectedSettingsDidChange": selects the row of the posting cell alone,
    /// unless it is already selected or not a cell of the table.
    void selectedSettingsChanged(const platform::Notification &notification);
    /// Turns editing of every panel off (while a batch runs) or on again.
    void setEditingLocked(bool locked);

    // KVTableViewDataSource
    qint64 numberOfRows(KVTableView *) override { return numberOfOptionRows(); }
    qreal heightOfRow(KVTableView *, qint64 row) override { return heightOfOptionRow(row); }
    QWidget *viewForRow(KVTableView *, qint64 row) override { return optionCellView(row); }
    KVOptionsTableRowView *rowViewForRow(KVTableView *, qint64 row) override { return optionRowView(row); }
    void selectionDidChange(KVTableView *) override { tableViewSelectionDidChange(); }

private:
    void tableViewSelectionDidChange();
    void registerSettingsCells();

    KVOptionsHost &m_host;
    QPointer<KVTableView> m_tableView;
    QPointer<QWidget> m_emptyOptionsBar;
    KVOptionsSelectionLink *m_selectionLink = nullptr;
};
