#pragma once

#include "gallery/BCCollectionViewLayoutItem.h"
#include "platform/OperationQueue.h"

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

class BCCollectionView;
class BCCollectionViewLayoutManager;

/// Everything a layout depends on, read from the grid on the main thread when the layout is
/// asked for, so that the computation never touches a widget.
struct BCCollectionViewLayoutInput
{
    struct Group
    {
        qint64 location = 0;
        qint64 length = 0;
        bool collapsed = false;
    };

    QSizeF cellSize;
    /// The selection inset: a content rectangle is its cell inset by this width and height.
    QSizeF inset;
    /// 1: rows that wrap at the visible width; 0: columns that grow to the right; other values
    /// lay out nothing.
    int viewLayoutConstraint = 1;
    QRectF visibleRect;
    qint64 itemCount = 0;
    std::vector<Group> groups;
    qreal topOffset = 0;
    qreal groupHeaderHeight = 0;
};

/// One layout pass of the grid, run on the layout manager's queue: it computes one layout item
/// per content item, hands them to the main thread in order (in batches), and after the last
/// one installs the finished list in the layout manager and runs the completion, unless it was
/// cancelled first. A cancelled pass stops at its next item.
class BCCollectionViewLayoutOperation : public platform::Operation
{
public:
    using ItemBlock = std::function<void(const BCCollectionViewLayoutItem &)>;

    BCCollectionViewLayoutOperation(BCCollectionView *collectionView, BCCollectionViewLayoutInput input,
        ItemBlock layoutCallBack, std::function<void()> layoutCompletionBlock);

    void main() override;

    /// The layout arithmetic: the items in order, each also passed to `onItem` as it is made;
    /// none when `isCancelled` answers true before the last item. Cells without area lay out
    /// nothing.
    static std::optional<std::vector<BCCollectionViewLayoutItem>> layoutItems(
        const BCCollectionViewLayoutInput &input, const std::function<bool()> &isCancelled,
        const ItemBlock &onItem = {});

    /// Items handed to the main thread per posted batch.
    static constexpr std::size_t deliveryBatchSize = 256;

private:
    BCCollectionView *m_collectionView;
    BCCollectionViewLayoutInput m_input;
    ItemBlock m_layoutCallBack;
    std::function<void()> m_layoutCompletionBlock;
};
