/*
 * Keeps the most recent finished list of item rectangles and answers hit tests and lookups from it
 * by linear scans; the list position equals the item index. New lists come from layout operations
 * run on the manager's own queue, built from a snapshot of the grid taken when enumerateItems is
 * called. Per-row, per-column and row counts are worked out from the grid's current cell size and
 * visible rect, not from the stored list, so they may differ from it until the next layout
 * finishes.
 */
#include "gallery/BCCollectionViewLayoutManager.h"

#include "gallery/BCCollectionView.h"
#include "gallery/IndexSet.h"

#include <algorithm>
#include <cmath>

BCCollectionViewLayoutManager::BCCollectionViewLayoutManager(BCCollectionView *collectionView)
    : m_collectionView(collectionView)
    , m_queue(std::make_unique<platform::OperationQueue>(1))
{ }

BCCollectionViewLayoutManager::~BCCollectionViewLayoutManager()
{
    // Cancelling first makes a running pass stop at its next item, and waiting then ensures no
    // pass is still using the grid pointer after the manager is gone.
    m_queue->cancelAllOperations();
    m_queue->waitUntilAllOperationsAreFinished();
}

void BCCollectionViewLayoutManager::enumerateItems(
    BCCollectionViewLayoutOperation::ItemBlock itemBlock, std::function<void()> completionBlock)
{
    // The grid's layout input is read here on the calling thread, so later changes to the grid
    // only count in the next request.
    auto operation = std::make_shared<BCCollectionViewLayoutOperation>(
        m_collectionView, m_collectionView->layoutInput(), std::move(itemBlock), std::move(completionBlock));
    // Cancelling before queuing means only the newest request posts a finished list and a
    // completion; batches an older pass already posted still arrive.
    m_queue->cancelAllOperations();
    m_queue->addOperation(operation);
}

void BCCollectionViewLayoutManager::cancelItemEnumerator()
{
    m_queue->cancelAllOperations();
}

void BCCollectionViewLayoutManager::waitUntilIdle()
{
    m_queue->waitUntilAllOperationsAreFinished();
}

QSizeF BCCollectionViewLayoutManager::cellSize() const
{
    return m_collectionView->cellSize();
}

qint64 BCCollectionViewLayoutManager::maximumNumberOfItemsPerRow() const
{
    const qreal cellWidth = cellSize().width();
    // A cell width that is zero, negative or NaN gives 1, since the negated comparison also
    // catches NaN. Otherwise it is the whole number of cells that fit, at least 1: a visible width
    // of 1000 with 300-wide cells gives 3.
    if (!(cellWidth > 0))
        return 1;
    return qint64(std::max(m_collectionView->visibleRect().width() / cellWidth, 1.0));
}

qint64 BCCollectionViewLayoutManager::maximumNumberOfItemsPerColumn() const
{
    const qreal cellHeight = cellSize().height();
    if (!(cellHeight > 0))
        return 1;
    return qint64(std::max(m_collectionView->visibleRect().height() / cellHeight, 1.0));
}

qint64 BCCollectionViewLayoutManager::numberOfRows() const
{
    const float count = float(m_collectionView->contentArray().size());
    // Rounds up so a partly filled last row counts: 10 items at 3 per row give 4 rows.
    return qint64(std::ceil(count / float(maximumNumberOfItemsPerRow())));
}

QPointF BCCollectionViewLayoutManager::rowAndColumnPositionOfItemAtIndex(qint64 index) const
{
    if (index < 0 || index >= qint64(m_itemLayouts.size()))
        return {};
    const auto &item = m_itemLayouts[std::size_t(index)];
    // The column goes in x and the row in y.
    return QPointF(qreal(item.columnIndex), qreal(item.rowIndex));
}

qint64 BCCollectionViewLayoutManager::indexOfItemAtRow(qint64 row, qint64 column) const
{
    for (const auto &item : m_itemLayouts) {
        // Linear search; kNotFound when no laid-out item sits there, for example past the end of a
        // short last row.
        if (item.rowIndex == row && item.columnIndex == column)
            return item.itemIndex;
    }
    return kNotFound;
}

bool BCCollectionViewLayoutManager::rectContainsPoint(const QRectF &rect, const QPointF &point)
{
    // Half-open bounds mean two cells that share an edge never both claim a point on it.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

qint64 BCCollectionViewLayoutManager::indexOfItemAtPoint(const QPointF &point) const
{
    for (std::size_t i = 0; i < m_itemLayouts.size(); ++i) {
        if (rectContainsPoint(m_itemLayouts[i].itemRect, point))
            return qint64(i);
    }
    return kNotFound;
}

qint64 BCCollectionViewLayoutManager::indexOfItemContentRectAtPoint(const QPointF &point) const
{
    const qint64 index = indexOfItemAtPoint(point);
    // A point in the cell but in its inset margin counts as no item.
    if (index == kNotFound || !rectContainsPoint(m_itemLayouts[std::size_t(index)].itemContentRect, point))
        return kNotFound;
    return index;
}

QRectF BCCollectionViewLayoutManager::rectOfItemAtIndex(qint64 index) const
{
    if (index < 0 || index >= qint64(m_itemLayouts.size()))
        return {};
    return m_itemLayouts[std::size_t(index)].itemRect;
}

QRectF BCCollectionViewLayoutManager::contentRectOfItemAtIndex(qint64 index) const
{
    if (index < 0 || index >= qint64(m_itemLayouts.size()))
        return {};
    return m_itemLayouts[std::size_t(index)].itemContentRect;
}
