/*
 * Turns a snapshot of the grid's layout input into one rectangle per item, off the main thread.
 * layoutItems holds the arithmetic and chooses between wrapping rows, with groups and headers, and
 * a strip of columns growing right. main runs it, posts the items to the grid's thread in batches
 * of deliveryBatchSize for the item callback, and, unless cancelled, finally posts the whole list
 * to the layout manager and then the completion. Cancellation is checked before each item, and a
 * cancelled pass posts nothing more.
 */
#include "gallery/BCCollectionViewLayoutOperation.h"

#include "gallery/BCCollectionView.h"
#include "gallery/BCCollectionViewLayoutManager.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

qreal truncated(qreal value)
{
    // Rounds toward zero, which keeps the non-negative coordinates used here on whole pixels.
    return std::trunc(value);
}

BCCollectionViewLayoutItem makeItem(
    qint64 index, qint64 row, qint64 column, const QRectF &rect, const QSizeF &inset)
{
    BCCollectionViewLayoutItem item;
    item.itemIndex = index;
    item.rowIndex = row;
    item.columnIndex = column;
    item.itemRect = rect;
    // The content rectangle is the cell inset by the inset width and height on each side: a 100 by
    // 120 cell at the origin with inset 10 by 5 gives a content rectangle at (10, 5), 80 by 110.
    item.itemContentRect = rect.adjusted(inset.width(), inset.height(), -inset.width(), -inset.height());
    return item;
}

// Rows that wrap at the visible width, with optional groups and their headers.
bool layoutRows(const BCCollectionViewLayoutInput &input, const std::function<bool()> &isCancelled,
    const std::function<void(BCCollectionViewLayoutItem &&)> &emit)
{
    const qreal w = input.cellSize.width(), h = input.cellSize.height();
    const QRectF &visible = input.visibleRect;
    // At least one cell per row, even when the visible width is narrower than a cell.
    const qint64 perRow = qint64(std::max(visible.width() / w, 1.0));
    const qreal spare = visible.width() - qreal(perRow) * w;
    qreal gap, startX;
    // With more than 3 per row the spare width goes between columns and the first column is flush
    // left; otherwise it is split into perRow + 1 equal gaps that also form the margins. Example:
    // width 1000 and cell 150 give 6 per row, spare 100, gap trunc(100 / 5) = 20; width 500 gives
    // 3 per row, spare 50, gap and margin trunc(50 / 4) = 12.
    if (perRow > 3) {
        gap = truncated(spare / qreal(perRow - 1));
        startX = 0;
    } else {
        gap = startX = truncated(spare / qreal(perRow + 1));
    }

    const auto &groups = input.groups;
    std::size_t group = 0;
    const bool firstCollapsed = !groups.empty() && groups.front().collapsed;
    // The top offset is left out when the first group is collapsed.
    qreal y = firstCollapsed ? 0 : truncated(input.topOffset);
    qreal x = startX;
    qint64 row = 0, column = 0;
    for (qint64 i = 0; i < input.itemCount; ++i) {
        if (isCancelled())
            return false;
        const bool inGroup = group < groups.size();
        if (inGroup && groups[group].location == i) {
            // A group starts on a fresh row only when the current row already holds items; its
            // header height is then added to y without using a row index.
            if (x != startX) {
                ++row;
                y = truncated(y + h);
                column = 0;
            }
            y += input.groupHeaderHeight;
            x = startX;
        }
        QRectF rect;
        qint64 itemColumn = column;
        // Items of a collapsed group are emitted at x = -2 times the cell width, off the left
        // edge, without advancing x or the column, so item indexes stay aligned with the list.
        if (inGroup && groups[group].collapsed && i >= groups[group].location) {
            rect = QRectF(-2 * w, y, w, h);
        } else {
            // Wraps when the cell's right edge would pass the visible rect's right edge.
            if (x + w > visible.x() + visible.width()) {
                ++row;
                y = truncated(y + h);
                column = 0;
                x = startX;
            }
            itemColumn = column;
            rect = QRectF(x, y, w, h);
            ++column;
            x = truncated(x + gap + w);
        }
        emit(makeItem(i, row, itemColumn, rect, input.inset));
        // Only the current group is ever checked and the walk moves on after a group's last item,
        // so groups have to be listed by ascending location without overlapping.
        if (inGroup && groups[group].location + groups[group].length == i + 1)
            ++group;
    }
    return true;
}

// Columns of as many cells as fit the visible height, growing to the right: the strip.
bool layoutColumns(const BCCollectionViewLayoutInput &input, const std::function<bool()> &isCancelled,
    const std::function<void(BCCollectionViewLayoutItem &&)> &emit)
{
    const qreal w = input.cellSize.width(), h = input.cellSize.height();
    const qint64 perColumn = qint64(std::max(input.visibleRect.height() / h, 1.0));
    const qreal width = input.visibleRect.width();
    const qreal total = qreal(input.itemCount) * w;
    // Centres the strip when all items in one line fit with at least 4 to spare, otherwise starts
    // at 2. Example: width 1000 with 5 items 100 wide gives a start of 250.
    const qreal startX = width >= total + 4 ? (width - total) * 0.5 : 2;
    qint64 next = 0, column = 0;
    for (qint64 i = 0; i < input.itemCount; ++i) {
        if (isCancelled())
            return false;
        qint64 row = next;
        // A full column wraps to row 0 of the next one: with 3 per column, items 0 to 2 fill
        // column 0 and item 3 opens column 1.
        if (next >= perColumn) {
            row = 0;
            ++column;
        }
        const QRectF rect(truncated(qreal(column) * w + startX), truncated(qreal(row) * h), w, h);
        emit(makeItem(i, row, column, rect, input.inset));
        next = row + 1;
    }
    return true;
}

} // namespace

BCCollectionViewLayoutOperation::BCCollectionViewLayoutOperation(BCCollectionView *collectionView,
    BCCollectionViewLayoutInput input, ItemBlock layoutCallBack, std::function<void()> layoutCompletionBlock)
    : m_collectionView(collectionView)
    , m_input(std::move(input))
    , m_layoutCallBack(std::move(layoutCallBack))
    , m_layoutCompletionBlock(std::move(layoutCompletionBlock))
{ }

std::optional<std::vector<BCCollectionViewLayoutItem>> BCCollectionViewLayoutOperation::layoutItems(
    const BCCollectionViewLayoutInput &input, const std::function<bool()> &isCancelled,
    const ItemBlock &onItem)
{
    std::vector<BCCollectionViewLayoutItem> items;
    // A pass cancelled before it starts gives no list, which differs from an empty one.
    if (isCancelled())
        return std::nullopt;
    // A cell without area or an empty content gives an empty list, which main still installs and
    // so clears the layout.
    if (!(input.cellSize.width() > 0 && input.cellSize.height() > 0) || input.itemCount <= 0)
        return items;
    items.reserve(std::size_t(input.itemCount));
    auto emit = [&](BCCollectionViewLayoutItem &&item) {
        items.push_back(std::move(item));
        if (onItem)
            onItem(items.back());
    };
    bool finished = true;
    // Any constraint other than 1 or 0 leaves the list empty but still counts as finished.
    if (input.viewLayoutConstraint == 1)
        finished = layoutRows(input, isCancelled, emit);
    else if (input.viewLayoutConstraint == 0)
        finished = layoutColumns(input, isCancelled, emit);
    if (!finished)
        return std::nullopt;
    return items;
}

void BCCollectionViewLayoutOperation::main()
{
    BCCollectionView *grid = m_collectionView;
    if (!grid || isCancelled())
        return;
    std::vector<BCCollectionViewLayoutItem> batch;
    auto deliver = [&] {
        // The batch is moved into a call posted to the grid's thread and then cleared so it can be
        // refilled.
        if (batch.empty() || !m_layoutCallBack)
            return;
        QMetaObject::invokeMethod(
            grid,
            [callBack = m_layoutCallBack, items = std::move(batch)] {
                for (const auto &item : items)
                    callBack(item);
            },
            Qt::QueuedConnection);
        batch.clear();
    };
    auto result = layoutItems(
        m_input, [this] { return isCancelled(); },
        [&](const BCCollectionViewLayoutItem &item) {
            // Without an item callback nothing is batched or posted per item.
            if (!m_layoutCallBack)
                return;
            batch.push_back(item);
            if (batch.size() >= deliveryBatchSize)
                deliver();
        });
    // A cancelled pass posts neither the final list nor the completion.
    if (!result || isCancelled())
        return;
    // Posts the last partial batch before the final list, so every item callback runs before the
    // completion.
    deliver();
    QMetaObject::invokeMethod(
        grid,
        [grid, items = std::move(*result), completion = m_layoutCompletionBlock]() mutable {
            // The whole list replaces the old one on the grid's thread, so lookups never see a
            // half-built layout, and the completion runs after it can already query the new
            // rectangles.
            grid->layoutManager()->setItemLayouts(std::move(items));
            if (completion)
                completion();
        },
        Qt::QueuedConnection);
}
