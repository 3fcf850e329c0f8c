/*
 * Serves the options table as its data source, treating the host's settings as the only record:
 * each watermark takes a row in list order, followed by one row per enabled setting. Row counts,
 * identifiers, heights, cells and row views are all recomputed from the host each time the table
 * asks. Cells come from factories registered per identifier, and each cell is told its row when
 * handed out. Selecting a watermark row drives the preview's graphic, rotation control and font
 * panel through the selection link. A "selectedSettingsDidChange" notification from a table cell
 * selects that cell's row.
 */
#include "panels/KVOptionsTableController.h"

#include "panels/KVOptionsHost.h"
#include "panels/KVOptionsRowCell.h"
#include "panels/KVOptionsSelectionLink.h"
#include "panels/KVOptionsTableRowView.h"
#include "panels/KVSettingsController.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkCells.h"
#include "panels/KVWatermarkDataController.h"
#include "platform/NotificationCenter.h"

#include "panels/KVExifOptionsTableCellView.h"
#include "panels/KVFormatOptionsTableCellView.h"
#include "panels/KVOptimizeOptionsTableCellView.h"
#include "panels/KVRenameOptionsTableCellView.h"
#include "panels/KVResizeOptionsTableCellView.h"

namespace {

// Text and image watermarks each have their own panel. Datestamp and script share one, which is
// also the fallback after the switch.
KVOptionsViewIdentifier identifierOfWatermark(const KVWatermark &watermark)
{
    switch (watermark.type()) {
    case KVWatermarkType::text:
        return KVOptionsViewIdentifier::textWatermark;
    case KVWatermarkType::image:
        return KVOptionsViewIdentifier::imageWatermark;
    case KVWatermarkType::datestamp:
    case KVWatermarkType::script:
        break;
    }
    return KVOptionsViewIdentifier::scriptOrDatestampWatermark;
}

/// Height of a settings panel without the gap above it.
qreal panelHeight(KVOptionsViewIdentifier identifier)
{
    // The default branch covers the three watermark identifiers, whose heights heightOfOptionRow
    // sets itself, so they do not reach this function from there.
    switch (identifier) {
    case KVOptionsViewIdentifier::resize:
        return 116;
    case KVOptionsViewIdentifier::optimize:
        return 117;
    case KVOptionsViewIdentifier::format:
        return 115;
    case KVOptionsViewIdentifier::exif:
        return 39;
    case KVOptionsViewIdentifier::rename:
        return 92;
    default:
        return 139;
    }
}

} // namespace

// Every identifier has a case here; the empty string after the switch is reached only by a value
// outside the enumeration.
QString nibName(KVOptionsViewIdentifier identifier)
{
    switch (identifier) {
    case KVOptionsViewIdentifier::imageWatermark:
        return QStringLiteral("KVWatermarkImageOptionsView");
    case KVOptionsViewIdentifier::textWatermark:
        return QStringLiteral("KVWatermarkTextOptionsView");
    case KVOptionsViewIdentifier::scriptOrDatestampWatermark:
        return QStringLiteral("KVWatermarkScriptAndDateView");
    case KVOptionsViewIdentifier::resize:
        return QStringLiteral("KVResizeOptionsView");
    case KVOptionsViewIdentifier::optimize:
        return QStringLiteral("KVOptimizeOptionsView");
    case KVOptionsViewIdentifier::format:
        return QStringLiteral("KVFormatOptionsView");
    case KVOptionsViewIdentifier::exif:
        return QStringLiteral("KVExifOptionsView");
    case KVOptionsViewIdentifier::rename:
        return QStringLiteral("KVRenameOptionsView");
    }
    return {};
}

KVOptionsTableController::KVOptionsTableController(
    KVOptionsHost &host, KVTableView *tableView, QWidget *emptyOptionsBar, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_tableView(tableView)
    , m_emptyOptionsBar(emptyOptionsBar)
{
    // The table queries this object for rows from here on, so the cell factories below must be
    // registered before the table first loads.
    m_tableView->setDataSource(this);
    registerSettingsCells();
    // Adds the watermark cell factories through registerCellKind, next to the five settings cells
    // registered just above.
    registerWatermarkCellKinds(*this);
    // No poster object is passed as a filter; selectedSettingsChanged itself rejects posters that
    // are not cells of this table.
    platform::NotificationCenter::defaultCenter().addObserver(this,
        rawValue(KVNotification::selectedSettingsDidChange), nullptr,
        [this](const platform::Notification &notification) { selectedSettingsChanged(notification); });
}

KVOptionsTableController::~KVOptionsTableController()
{
    // Detaches from the table so it cannot call back into a destroyed data source. The QPointer is
    // null if the table is already gone.
    if (m_tableView)
        m_tableView->setDataSource(nullptr);
}

void KVOptionsTableController::registerCellKind(KVOptionsViewIdentifier identifier, CellFactory factory)
{
    // The lambda captures this and uses m_host when the table builds a cell, so the table must not
    // outlive this controller while it makes cells. An empty factory yields no cell.
    m_tableView->registerCellFactory(rawValue(identifier), [this, identifier, factory]() -> QWidget * {
        QWidget *cell = factory ? factory(m_host) : nullptr;
        if (cell)
            cell->setObjectName(nibName(identifier));
        return cell;
    });
}

void KVOptionsTableController::registerSettingsCells()
{
    registerCellKind(KVOptionsViewIdentifier::resize,
        [](KVOptionsHost &host) { return new KVResizeOptionsTableCellView(host); });
    registerCellKind(KVOptionsViewIdentifier::optimize,
        [](KVOptionsHost &host) { return new KVOptimizeOptionsTableCellView(host); });
    registerCellKind(KVOptionsViewIdentifier::format,
        [](KVOptionsHost &host) { return new KVFormatOptionsTableCellView(host); });
    registerCellKind(KVOptionsViewIdentifier::exif,
        [](KVOptionsHost &host) { return new KVExifOptionsTableCellView(host); });
    registerCellKind(KVOptionsViewIdentifier::rename,
        [](KVOptionsHost &host) { return new KVRenameOptionsTableCellView(host); });
}

QList<KVOptionsViewIdentifier> KVOptionsTableController::enabledOptionRows() const
{
    QList<KVOptionsViewIdentifier> rows;
    if (m_host.settings().resizeSettings.isResizeEnabled())
        rows.append(KVOptionsViewIdentifier::resize);
    if (m_host.settings().optimizeSettings.isOptimizeEnabled())
        rows.append(KVOptionsViewIdentifier::optimize);
    if (m_host.settings().formatSettings.isFormatEnabled())
        rows.append(KVOptionsViewIdentifier::format);
    if (m_host.settings().metadataSettings.isMetadataEnabled())
        rows.append(KVOptionsViewIdentifier::exif);
    if (m_host.settings().renameSettings.isRenameEnabled())
        rows.append(KVOptionsViewIdentifier::rename);
    return rows;
}

// Watermark rows always come first, so this count is also the index of the first settings row.
qint64 KVOptionsTableController::numberOfWatermarkRows() const
{
    return m_host.settings().watermarks.size();
}

std::optional<KVOptionsViewIdentifier> KVOptionsTableController::identifierOfRow(qint64 row) const
{
    const qint64 n = numberOfWatermarkRows();
    if (row < 0)
        return std::nullopt;
    // Rows below n are watermarks. A null watermark entry gives no identifier rather than a
    // guessed panel.
    if (row < n) {
        const auto &watermark = m_host.settings().watermarks.at(row);
        if (!watermark)
            return std::nullopt;
        return identifierOfWatermark(*watermark);
    }
    // Settings rows are indexed from n. For example, with 2 watermarks and only resize and rename
    // enabled, row 3 is rename and row 4 has no identifier.
    const QList<KVOptionsViewIdentifier> options = enabledOptionRows();
    if (row - n >= options.size())
        return std::nullopt;
    return options.at(row - n);
}

qint64 KVOptionsTableController::numberOfOptionRows()
{
    // Besides counting, this call swaps visibility: with zero rows the empty-options bar shows and
    // the table hides; otherwise the reverse.
    const qint64 count = numberOfWatermarkRows() + enabledOptionRows().size();
    if (m_emptyOptionsBar)
        m_emptyOptionsBar->setVisible(count == 0);
    if (m_tableView)
        m_tableView->setVisible(count != 0);
    return count;
}

qreal KVOptionsTableController::heightOfOptionRow(qint64 row) const
{
    const qint64 n = numberOfWatermarkRows();
    const std::optional<KVOptionsViewIdentifier> identifier = identifierOfRow(row);
    // An unknown row gets the same 139 as panelHeight's default.
    if (!identifier)
        return 139;
    if (row < n) {
        // The first watermark row, or the only one, carries the group header, which accounts for
        // the extra 24 in each pair (152/128 and 124/100).
        const bool carriesGroupHeader = n == 1 || row == 0;
        if (*identifier == KVOptionsViewIdentifier::scriptOrDatestampWatermark)
            return carriesGroupHeader ? 152 : 128;
        return carriesGroupHeader ? 124 : 100;
    }
    // Every settings row except table row 0 adds 15 for the gap above its panel, matching the row
    // view's topGap. With one watermark, a resize row at row 1 is 116 + 15 = 131; with no
    // watermarks, resize at row 0 is 116.
    return panelHeight(*identifier) + (row != 0 ? 15 : 0);
}

QWidget *KVOptionsTableController::optionCellView(qint64 row)
{
    const std::optional<KVOptionsViewIdentifier> identifier = identifierOfRow(row);
    if (!identifier || !m_tableView)
        return nullptr;
    QWidget *cell = m_tableView->makeViewWithIdentifier(rawValue(*identifier));
    if (!cell)
        return nullptr;
    // The cell learns its row here; rowOfPostingCell later checks the row a notification carries
    // against the cell now shown at that row.
    if (auto *rowCell = dynamic_cast<KVOptionsRowCell *>(cell))
        rowCell->setOptionsRow(row);
    if (row < numberOfWatermarkRows()) {
        if (auto *watermarkCell = dynamic_cast<KVWatermarkDataController *>(cell)) {
            watermarkCell->setAssociatedWatermark(m_host.settings().watermarks.at(row));
            // Only the top watermark row offers the add button.
            watermarkCell->setShowsAddButton(row == 0);
        }
    } else if (auto *settingsCell = dynamic_cast<KVSettingsController *>(cell)) {
        // A settings cell rereads the host's settings each time it is handed out, so a reused cell
        // shows current values.
        settingsCell->updateSettings();
    }
    return cell;
}

KVOptionsTableRowView *KVOptionsTableController::optionRowView(qint64 row) const
{
    auto *rowView = new KVOptionsTableRowView;
    rowView->setIsFirstRow(row == 0);
    const qint64 n = numberOfWatermarkRows();
    // Watermark rows form one visual group. With n = 3, rows 0, 1 and 2 draw as top, middle and
    // bottom; with n = 1 the row is single.
    if (row < n) {
        rowView->setDrawsHeader(true);
        rowView->setDrawsSelection(true);
        if (n == 1)
            rowView->setDrawingStyle(KVTableCellViewDrawingStyle::single);
        else if (row == 0)
            rowView->setDrawingStyle(KVTableCellViewDrawingStyle::topInGroup);
        else if (row == n - 1)
            rowView->setDrawingStyle(KVTableCellViewDrawingStyle::bottomInGroup);
        else
            rowView->setDrawingStyle(KVTableCellViewDrawingStyle::middleInGroup);
    } else {
        rowView->setDrawingStyle(KVTableCellViewDrawingStyle::single);
        rowView->setDrawsSelection(false);
        // Only the exif panel draws no header. A row with no identifier compares unequal to exif
        // and so does draw one.
        rowView->setDrawsHeader(identifierOfRow(row) != KVOptionsViewIdentifier::exif);
    }
    return rowView;
}

void KVOptionsTableController::tableViewSelectionDidChange()
{
    const qint64 row = m_tableView ? m_tableView->selectedRow() : -1;
    const qint64 n = numberOfWatermarkRows();
    // Nothing is done without a selection link, not even hiding controls.
    if (!m_selectionLink)
        return;
    // A settings row, no selection, or no watermarks clears the preview's graphic selection and
    // rotation control.
    if (row < 0 || n == 0 || row >= n) {
        m_selectionLink->selectGraphic(std::nullopt);
        m_selectionLink->hideRotationControl();
        return;
    }
    // Graphics are indexed in the reverse of table order. With n = 3, row 0 maps to graphic 2 and
    // row 2 to graphic 0. An index past the link's graphic count selects nothing.
    const qint64 graphicIndex = n - 1 - row;
    if (graphicIndex < m_selectionLink->graphicCount())
        m_selectionLink->selectGraphic(graphicIndex);
    const auto &watermark = m_host.settings().watermarks.at(row);
    if (!watermark)
        return;
    // Only script watermarks get the rotation control, and only while a background image is
    // present.
    const bool showsRotation =
        watermark->type() == KVWatermarkType::script && !m_selectionLink->isBackgroundImageMissing();
    if (showsRotation)
        m_selectionLink->showRotationControl(watermark->rotationAngle());
    // The font panel is synced only when it is already visible, for any non-image watermark.
    if (watermark->type() != KVWatermarkType::image && m_selectionLink->isFontPanelVisible())
        m_selectionLink->setPanelFont(watermark->fontName(), watermark->fontSize());
    // Hiding comes last, so a row that does not qualify for rotation clears a control left over
    // from the previous selection.
    if (!showsRotation)
        m_selectionLink->hideRotationControl();
}

void KVOptionsTableController::reloadOptionsAndRestoreSelection()
{
    if (!m_tableView)
        return;
    // The index is read before reloadData because reloading may reset the selection.
    const qint64 selected = m_tableView->selectedRow();
    m_tableView->reloadData();
    if (selected != -1)
        m_tableView->selectRow(selected);
}

void KVOptionsTableController::scrollToOptionRow(KVOptionsViewIdentifier identifier)
{
    // The index among enabled settings is offset by the watermark rows. For example, with 2
    // watermarks and optimize and format enabled, format is position 1 and lands on row 3.
    const qsizetype position = enabledOptionRows().indexOf(identifier);
    if (position < 0 || !m_tableView)
        return;
    m_tableView->scrollRowToVisible(numberOfWatermarkRows() + position);
}

std::optional<qint64> KVOptionsTableController::rowOfPostingCell(
    const platform::Notification &notification) const
{
    const std::optional<qint64> row = KVOptionsRowCell::optionsRowOf(notification);
    // The notification must carry a row, the table must still exist and the poster must be known.
    // Because of this, callers that get a row back can use m_tableView.
    if (!row || !m_tableView || !notification.object)
        return std::nullopt;
    const QWidget *cell = m_tableView->viewAtRow(*row);
    // The poster counts only if it is the very widget the table currently shows at that row. Once
    // rows shift, a stale cell's notification is ignored.
    if (!cell || static_cast<const void *>(cell) != notification.object)
        return std::nullopt;
    return row;
}

void KVOptionsTableController::selectedSettingsChanged(const platform::Notification &notification)
{
    const std::optional<qint64> row = rowOfPostingCell(notification);
    // Selecting only on a change avoids re-entering the selection callbacks for a row that is
    // already selected.
    if (row && m_tableView->selectedRow() != *row)
        m_tableView->selectRow(*row);
}

void KVOptionsTableController::setEditingLocked(bool locked)
{
    if (!m_tableView)
        return;
    // Pending edits are committed before the table is disabled, so text being typed is stored
    // rather than lost.
    if (locked)
        m_tableView->commitEditing();
    m_tableView->widget()->setEnabled(!locked);
}
