#pragma once

#include "gallery/IndexSet.h"

#include <QPoint>
#include <QSizeF>
#include <QVariant>

#include <optional>

class BCCollectionView;
class BCCollectionViewGroup;
class QMenu;
class QMimeData;
class QWidget;

/// What the grid asks of its owner. The first three operations must be answered; every other
/// one has a default that is exactly the grid's behaviour when the owner does not answer it.
///
/// An item is the element of the grid's content array; a controller is the widget that shows an
/// item (null when the item has no view at the moment).
class BCCollectionViewDelegate
{
public:
    virtual ~BCCollectionViewDelegate() = default;

    /// The size of every cell; read at every layout, reload and key movement.
    virtual QSizeF cellSizeForCollectionView(BCCollectionView *collectionView) = 0;
    /// A new item widget, asked for when none is waiting for reuse. The grid takes ownership.
    virtual QWidget *reusableViewControllerForCollectionView(BCCollectionView *collectionView) = 0;
    /// Fills `controller` for `item`; sent whenever a controller is bound or bound again.
    virtual void collectionViewWillShowViewController(
        BCCollectionView *collectionView, QWidget *controller, const QVariant &item, qint64 index) = 0;

    virtual void collectionViewViewControllerBecameInvisible(BCCollectionView *, QWidget *) { }
    virtual void collectionViewUpdateViewControllerAsSelected(BCCollectionView *, QWidget *, const QVariant &)
    { }
    virtual void collectionViewUpdateViewControllerAsDeselected(
        BCCollectionView *, QWidget *, const QVariant &)
    { }
    virtual bool collectionViewShouldSelectItem(BCCollectionView *, const QVariant &, QWidget *)
    {
        return true;
    }
    virtual void collectionViewDidSelectItem(BCCollectionView *, const QVariant &, QWidget *) { }
    virtual void collectionViewDidDeselectItem(BCCollectionView *, const QVariant &, QWidget *) { }
    /// One notice for any number of selection changes within one pass of the event loop.
    virtual void collectionViewSelectionDidChange(BCCollectionView *) { }
    virtual void collectionViewDidClickItem(BCCollectionView *, const QVariant &, QWidget *) { }
    /// Whether a second click on an already selected item goes to the double-click operation
    /// (and does nothing else).
    virtual bool answersDoubleClick() const { return false; }
    virtual void collectionViewDidDoubleClickViewControllerAtIndex(BCCollectionView *, QWidget *) { }
    /// direction: 1 when the visible area moved down since the previous notice, else 0.
    virtual void collectionViewDidScroll(BCCollectionView *, unsigned) { }
    virtual QSizeF insetMarginForSelectingItemsInCollectionView(BCCollectionView *) { return {}; }
    virtual bool collectionViewShouldDrawSelections(BCCollectionView *) { return true; }
    virtual bool collectionViewShouldDrawHover(BCCollectionView *) { return true; }
    virtual bool collectionViewShouldDrawSelectionRect(BCCollectionView *) { return true; }
    virtual qint64 groupHeaderHeightForCollectionView(BCCollectionView *) { return 0; }
    virtual qint64 topOffsetForItemsInCollectionView(BCCollectionView *) { return 0; }
    /// The header widget of a group whose header area became visible; the grid takes ownership.
    virtual QWidget *collectionViewHeaderForGroup(BCCollectionView *, BCCollectionViewGroup *)
    {
        return nullptr;
    }
    virtual void collectionViewDeleteItemsAtIndexes(BCCollectionView *, const IndexSet &) { }
    /// Whether typed text is matched against item names (the name test below).
    virtual bool answersNameOfItem() const { return false; }
    /// May be called from several threads at once.
    virtual bool collectionViewNameOfItemStartsWith(BCCollectionView *, const QVariant &, const QString &)
    {
        return false;
    }
    virtual QMenu *collectionViewMenuForItemsAtIndexes(BCCollectionView *, const IndexSet &)
    {
        return nullptr;
    }
    virtual void collectionViewBecameFirstResponder(BCCollectionView *) { }
    virtual void collectionViewLostFirstResponder(BCCollectionView *) { }
    /// Zoom values between location and location + length.
    virtual IndexRange validScalingRangeForCollectionView(BCCollectionView *) { return {}; }
    virtual void collectionViewDidZoom(BCCollectionView *) { }

    // Drops onto items, once the owner has let the grid accept drops.
    virtual bool collectionViewValidateDrop(BCCollectionView *, const QMimeData *, qint64) { return false; }
    virtual void collectionViewDragEnteredViewController(BCCollectionView *, QWidget *, qint64) { }
    virtual void collectionViewDragExitedViewController(BCCollectionView *, QWidget *) { }
    virtual bool collectionViewPerformDragOperation(
        BCCollectionView *, const QMimeData *, QWidget *, const QVariant &)
    {
        return false;
    }
    /// Replaces the grid's own answer to an entering drag when it gives one.
    virtual std::optional<Qt::DropAction> collectionViewDraggingEntered(BCCollectionView *, const QMimeData *)
    {
        return std::nullopt;
    }
    virtual void collectionViewDraggingEnded(BCCollectionView *) { }
    virtual void collectionViewDraggingExited(BCCollectionView *) { }
};

/// What the editor's grid subclass asks in addition: item marks, type-select and the item menu.
class BCCollectionViewTCXDelegate : public BCCollectionViewDelegate
{
public:
    /// Inverts the item's mark; true when the item is now marked.
    virtual bool collectionViewDidInvertMarkedItem(BCCollectionView *, const QVariant &, qint64, QWidget *)
    {
        return false;
    }
    virtual void collectionViewDidMarkedItemAsOriginalItem(
        BCCollectionView *, const QVariant &, qint64, const QVariant &, QWidget *)
    { }
    virtual void collectionViewDidMarkedItem(BCCollectionView *, const QVariant &, qint64, QWidget *) { }
    virtual void collectionViewDidUnmarkItem(BCCollectionView *, const QVariant &, qint64, QWidget *) { }
    virtual void collectionViewTypeSelectWithString(BCCollectionView *, const QString &) { }
    /// index: the item pressed, or -1 for none; globalPosition: where the menu should appear.
    virtual void collectionViewShowMenuForItemAtIndex(BCCollectionView *, qint64, const QPoint &, QWidget *)
    { }
    virtual bool collectionViewIsPointOnAreaForDragging(BCCollectionView *, const QPointF &, QWidget *)
    {
        return false;
    }
};
