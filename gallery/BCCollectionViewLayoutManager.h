#pragma once

#include "gallery/BCCollectionViewLayoutItem.h"
#include "gallery/BCCollectionViewLayoutOperation.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class BCCollectionView;

/// Computes and holds the rectangles of the grid's items. Layouts run one at a time on the
/// manager's own serial queue; asking for a new one cancels the one still running. The finished
/// list replaces `itemLayouts()` at once, on the main thread.
class BCCollectionViewLayoutManager
{
public:
    explicit BCCollectionViewLayoutManager(BCCollectionView *collectionView);
    ~BCCollectionViewLayoutManager();

    BCCollectionView *collectionView() const { return m_collectionView; }

    /// Starts a layout of the grid's current content; `itemBlock` gets every item on the main
    /// thread as it is laid out, `completionBlock` runs after the last one.
    void enumerateItems(
        BCCollectionViewLayoutOperation::ItemBlock itemBlock, std::function<void()> completionBlock);
    void cancelItemEnumerator();
    /// Blocks until no layout is queued or running; for tests and teardown.
    void waitUntilIdle();

    QSizeF cellSize() const;
    qint64 maximumNumberOfItemsPerRow() const;
    qint64 maximumNumberOfItemsPerColumn() const;
    qint64 numberOfRows() const;

    /// (column, row) of the item's layout; the zero point beyond the layouts.
    QPointF rowAndColumnPositionOfItemAtIndex(qint64 index) const;
    qint64 indexOfItemAtRow(qint64 row, qint64 column) const;
    /// The first item, in order, whose cell holds the point (a cell holds its left and top
    /// edges, not its right and bottom ones); kNotFound when none.
    qint64 indexOfItemAtPoint(const QPointF &point) const;
    /// As above, when the point also lies in that item's content rectangle.
    qint64 indexOfItemContentRectAtPoint(const QPointF &point) const;
    /// The zero rectangle beyond the layouts.
    QRectF rectOfItemAtIndex(qint64 index) const;
    QRectF contentRectOfItemAtIndex(qint64 index) const;

    const std::vector<BCCollectionViewLayoutItem> &itemLayouts() const { return m_itemLayouts; }
    void setItemLayouts(std::vector<BCCollectionViewLayoutItem> layouts)
    {
        m_itemLayouts = std::move(layouts);
    }

    /// Whether a rectangle holds a point the way the grid tests clicks: left and top edges in,
    /// right and bottom edges out.
    static bool rectContainsPoint(const QRectF &rect, const QPointF &point);

private:
    BCCollectionView *m_collectionView;
    std::unique_ptr<platform::OperationQueue> m_queue;
    std::vector<BCCollectionViewLayoutItem> m_itemLayouts;
};
