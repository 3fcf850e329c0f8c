/*
 * Implements a single-column table that stacks cells from a data source inside row views on a
 * scrolled content widget. reloadData first drops any half-typed edit and moves every cell into a
 * per-identifier pool under a hidden holder. It then asks the data source for the row count,
 * heights, row views and cells, lays the rows out, rechains the Tab order and trims the selection.
 * The selection is one index mirrored onto the row views. Presses, arrow keys and selectRow change
 * it, and each change is reported to the data source.
 */
#include "panels/KVTableView.h"

#include "controls/KVTeardown.h"
#include "panels/KVOptionsTableRowView.h"
#include "panels/KVTableViewDataSource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace {
// A dynamic property set on every factory-made cell; identifierOfView reads it to return the cell
// to the right pool.
const char *const identifierProperty = "kvCellIdentifier";
}

KVTableView::KVTableView(QWidget *parent)
    : KVScrollView(parent)
    , m_content(new QWidget)
    , m_poolHolder(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Not resizable: layoutRows sets the content's size itself from the row heights and insets.
    setWidgetResizable(false);
    m_content->setObjectName(QStringLiteral("optionsTableContent"));
    setWidget(m_content);
    // Hidden, so cells parked in the pool never show.
    m_poolHolder->hide();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, KVOptionsTableRowView::backgroundColor());
    setPalette(palette);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    m_content->setPalette(palette);
    m_content->setAutoFillBackground(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &KVTableView::boundsDidChange);
}

KVTableView::~KVTableView()
{
    KVTeardown::disconnectDescendants(this);
}

void KVTableView::registerCellFactory(const QString &identifier, CellFactory factory)
{
    m_factories.insert(identifier, std::move(factory));
}

QWidget *KVTableView::makeViewWithIdentifier(const QString &identifier)
{
    // Taking the entry creates an empty list for a new identifier. Pooled cells deleted elsewhere
    // leave null QPointers, which are skipped.
    QList<QPointer<QWidget>> &pooled = m_pool[identifier];
    while (!pooled.isEmpty()) {
        if (QWidget *cell = pooled.takeFirst())
            return cell;
    }
    const auto factory = m_factories.constFind(identifier);
    if (factory == m_factories.constEnd() || !*factory)
        return nullptr;
    QWidget *cell = (*factory)();
    if (!cell)
        return nullptr;
    cell->setProperty(identifierProperty, identifier);
    cell->setParent(m_poolHolder);
    return cell;
}

QString KVTableView::identifierOfView(const QWidget *view)
{
    return view ? view->property(identifierProperty).toString() : QString();
}

void KVTableView::takeCellsIntoPool()
{
    for (const Row &row : std::as_const(m_rows)) {
        if (!row.rowView)
            continue;
        if (QWidget *cell = row.rowView->cellView()) {
            // The cell is detached before its row view is deleted, so the deletion does not take
            // the cell with it. A cell without an identifier is pooled under the empty string.
            row.rowView->setCellView(nullptr);
            cell->setParent(m_poolHolder);
            m_pool[identifierOfView(cell)].append(cell);
        }
        row.rowView->hide();
        // Deferred deletion lets a cell's handler that reloads the table return through its row
        // view safely.
        row.rowView->deleteLater();
    }
    m_rows.clear();
}

void KVTableView::dropUncommittedEditing()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !m_content->isAncestorOf(focused))
        return;
    // Leaving the field quietly: its end-of-editing handler must not store the stale text.
    std::vector<QSignalBlocker> quiet;
    quiet.emplace_back(focused);
    for (QObject *part : focused->findChildren<QObject *>())
        quiet.emplace_back(part);
    setFocus(Qt::OtherFocusReason);
}

void KVTableView::reloadData()
{
    dropUncommittedEditing();
    takeCellsIntoPool();
    // A negative row count is read as zero, and negative heights as zero height.
    const qint64 count = m_dataSource ? std::max<qint64>(0, m_dataSource->numberOfRows(this)) : 0;
    for (qint64 r = 0; r < count; ++r) {
        Row row;
        row.height = std::max(0, int(m_dataSource->heightOfRow(this, r)));
        row.rowView = m_dataSource->rowViewForRow(this, r);
        if (!row.rowView)
            row.rowView = new KVOptionsTableRowView;
        row.rowView->setParent(m_content);
        row.rowView->setSelected(r == m_selectedRow);
        // The row's index is looked up at press time, because a reload renumbers rows while a row
        // view may outlive it until deleted.
        connect(row.rowView, &KVOptionsTableRowView::pressed, this, [this, rowView = row.rowView.data()] {
            setFocus(Qt::MouseFocusReason);
            for (qint64 i = 0; i < m_rows.size(); ++i) {
                if (m_rows[i].rowView == rowView)
                    selectRow(i);
            }
        });
        m_rows.append(row);
        row.rowView->setCellView(m_dataSource->viewForRow(this, r));
        row.rowView->show();
    }
    layoutRows();
    updateTabOrder();
    // A selection beyond the new count is cleared, and the data source told: with 5 rows, row 4
    // selected, and a reload to 3 rows, the selection becomes -1.
    if (m_selectedRow >= count)
        selectRow(-1);
}

namespace {

/// The controls of a cell that Tab stops at, top to bottom and left to right. A control inside
/// another one (the field of an editable combo box) is reached through its outer control.
QList<QWidget *> tabStopsOf(QWidget *cell)
{
    QList<QWidget *> stops;
    const QList<QWidget *> descendants = cell->findChildren<QWidget *>();
    for (QWidget *widget : descendants) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        bool nested = false;
        for (QWidget *outer = widget->parentWidget(); outer && outer != cell; outer = outer->parentWidget())
            nested = nested || outer->isWindow() || (outer->focusPolicy() & Qt::TabFocus);
        if (!nested && !widget->isWindow())
            stops.append(widget);
    }
    // Sorted by the top-left corner mapped into the cell, row before column. With y tied, a field
    // at x 46 comes before one at x 184; the stable sort keeps findChildren order for equal
    // points.
    std::stable_sort(stops.begin(), stops.end(), [cell](const QWidget *a, const QWidget *b) {
        const QPoint pa = a->mapTo(cell, QPoint(0, 0));
        const QPoint pb = b->mapTo(cell, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return stops;
}

} // namespace

void KVTableView::updateTabOrder()
{
    // The chain starts at the table, so Tab from the table reaches the first control of the first
    // row.
    QWidget *previous = this;
    for (const Row &row : std::as_const(m_rows)) {
        QWidget *cell = row.rowView ? row.rowView->cellView() : nullptr;
        if (!cell)
            continue;
        for (QWidget *stop : tabStopsOf(cell)) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

void KVTableView::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is ignored, so keypad arrows count as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    const bool navigation =
        key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
    if (!navigation || !plain) {
        KVScrollView::keyPressEvent(event);
        return;
    }
    if (!hasFocus()) {
        // Passed up by a control of a panel that has no use for it: not a table command.
        event->ignore();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    switch (key) {
    case Qt::Key_Up:
        // Both directions select a row through moveSelection; Home and End only move the scroll
        // bar.
        moveSelection(-1);
        break;
    case Qt::Key_Down:
        moveSelection(1);
        break;
    case Qt::Key_Home:
        bar->setValue(bar->minimum());
        break;
    default:
        bar->setValue(bar->maximum());
        break;
    }
    event->accept();
}

void KVTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        KVScrollView::mousePressEvent(event);
        return;
    }
    // A left press reaching the table itself clears the selection and takes the focus.
    setFocus(Qt::MouseFocusReason);
    deselectAll();
    event->accept();
}

void KVTableView::moveSelection(int step)
{
    const qint64 count = m_rows.size();
    if (count == 0)
        return;
    // Clamped to the ends: with 5 rows and no selection, Up selects row 4; from row 0, Up stays at
    // 0.
    const qint64 row = m_selectedRow < 0 ? (step > 0 ? 0 : count - 1)
                                         : std::clamp<qint64>(m_selectedRow + step, 0, count - 1);
    selectRow(row);
    scrollRowToVisible(row);
}

void KVTableView::layoutRows()
{
    const int width = viewport()->width();
    // Rows are stacked from the top inset at the viewport's width. With insets 10 and 20 and
    // heights 100 and 150, the rows sit at 10 and 110 and the content is 280 high.
    int y = m_topInset;
    for (const Row &row : std::as_const(m_rows)) {
        if (row.rowView)
            row.rowView->setGeometry(0, y, width, row.height);
        y += row.height;
    }
    m_content->resize(width, y + m_bottomInset);
}

void KVTableView::setContentInsets(int top, int bottom)
{
    // Negative insets are taken as zero.
    m_topInset = std::max(0, top);
    m_bottomInset = std::max(0, bottom);
    layoutRows();
}

void KVTableView::resizeEvent(QResizeEvent *event)
{
    KVScrollView::resizeEvent(event);
    layoutRows();
}

void KVTableView::selectRow(qint64 row)
{
    // Any out-of-range index is normalised to -1, so a repeated clear is a no-op and is not
    // reported.
    if (row < 0 || row >= m_rows.size())
        row = -1;
    if (row == m_selectedRow)
        return;
    m_selectedRow = row;
    for (qint64 i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].rowView)
            m_rows[i].rowView->setSelected(i == row);
    }
    if (m_dataSource)
        m_dataSource->selectionDidChange(this);
}

qint64 KVTableView::rowForView(const QWidget *view) const
{
    // Walks up from the view to the content, so a control deep inside a cell still maps to the
    // cell's row.
    for (const QWidget *w = view; w && w != m_content; w = w->parentWidget()) {
        for (qint64 i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].rowView && m_rows[i].rowView->cellView() == w)
                return i;
        }
    }
    return -1;
}

QWidget *KVTableView::viewAtRow(qint64 row) const
{
    const KVOptionsTableRowView *rowView = rowViewAtRow(row);
    return rowView ? rowView->cellView() : nullptr;
}

KVOptionsTableRowView *KVTableView::rowViewAtRow(qint64 row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return m_rows[row].rowView;
}

int KVTableView::rowTop(qint64 row) const
{
    int y = m_topInset;
    // A row past the end gives the bottom of the last row; row 2 with insets 10 and heights 100
    // and 150 gives 260.
    for (qint64 i = 0; i < row && i < m_rows.size(); ++i)
        y += m_rows[i].height;
    return y;
}

void KVTableView::scrollRowToVisible(qint64 row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The row shows with the insets' space around it, as the first and last rows do at the ends.
    const int top = rowTop(row) - m_topInset;
    const int bottom = rowTop(row) + m_rows[row].height + m_bottomInset;
    QScrollBar *bar = verticalScrollBar();
    const int visibleHeight = viewport()->height();
    // For row 2 above, 100 high, with a 200 px viewport at 0: top 250, bottom 380, so the bar
    // moves to min(250, 180) = 180. A row taller than the view is aligned by its top instead.
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + visibleHeight)
        bar->setValue(std::min(top, bottom - visibleHeight));
}

void KVTableView::commitEditing()
{
    QWidget *focused = window()->focusWidget();
    // Clearing the focus ends the field's editing, so its end-of-editing handler stores the typed
    // text.
    if (focused && (focused == m_content || m_content->isAncestorOf(focused)))
        focused->clearFocus();
}
