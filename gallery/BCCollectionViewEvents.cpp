// The grid's widget events: the mouse and keys go to its selection; drops are answered here.

#include "gallery/BCCollectionView.h"

#include "gallery/BCCollectionViewDelegate.h"
#include "gallery/BCCollectionViewLayoutManager.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

// Scrolls only as far as the point lies outside the clip bounds on each axis, and does nothing
// without an enclosing scroll view or when the point is inside. Example: clip left 100 and right
// 400 with x = 420 moves the origin right by 20.
void BCCollectionView::autoscroll(const QPointF &position)
{
    QAbstractScrollArea *area = enclosingScrollView();
    if (!area)
        return;
    const QRectF clip = clipBounds();
    QPointF origin = clip.topLeft();
    if (position.x() < clip.left())
        origin.rx() += position.x() - clip.left();
    else if (position.x() > clip.right())
        origin.rx() += position.x() - clip.right();
    if (position.y() < clip.top())
        origin.ry() += position.y() - clip.top();
    else if (position.y() > clip.bottom())
        origin.ry() += position.y() - clip.bottom();
    if (origin != clip.topLeft())
        setClipBoundsOrigin(origin);
}

QMenu *BCCollectionView::menuForPress(const QPointF &position, const QPoint &globalPosition)
{
    // The grid's mouseDown runs first as a plain left click (not right button, no modifiers, count
    // 1), so the selection the delegate is asked about already reflects the press.
    mouseDown({position, globalPosition, Qt::NoModifier, false, 1});
    return m_delegate ? m_delegate->collectionViewMenuForItemsAtIndexes(this, m_selection.selectionIndexes())
                      : nullptr;
}

void BCCollectionView::mousePressEvent(QMouseEvent *event)
{
    pressed(event, 1);
}

void BCCollectionView::mouseDoubleClickEvent(QMouseEvent *event)
{
    pressed(event, 2);
}

// Presses of buttons other than left and right are still accepted but change nothing.
void BCCollectionView::pressed(QMouseEvent *event, int clickCount)
{
    const Press press {event->position(), event->globalPosition().toPoint(), event->modifiers(),
        event->button() == Qt::RightButton, clickCount};
    if (event->button() == Qt::RightButton)
        rightMouseDown(press);
    else if (event->button() == Qt::LeftButton)
        mouseDown(press);
    event->accept();
}

void BCCollectionView::mouseMoveEvent(QMouseEvent *event)
{
    // When both buttons are held, the left-button drag wins.
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(event->position(), event->modifiers());
    else if (event->buttons() & Qt::RightButton)
        rightMouseDragged(event->position(), event->modifiers());
    event->accept();
}

void BCCollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        rightMouseUp();
    else if (event->button() == Qt::LeftButton)
        mouseUp();
    event->accept();
}

void BCCollectionView::keyPressEvent(QKeyEvent *event)
{
    // Type-select is tried first, so a printable character with no modifier or with Shift never
    // reaches the movement keys. Space is refused there and falls through to interpretKeyEvent.
    // Keys neither part takes go on to QWidget.
    if (m_selection.handleTypeSelectKey(event) || m_selection.interpretKeyEvent(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BCCollectionView::focusInEvent(QFocusEvent *event)
{
    if (m_delegate)
        m_delegate->collectionViewBecameFirstResponder(this);
    QWidget::focusInEvent(event);
}

void BCCollectionView::focusOutEvent(QFocusEvent *event)
{
    if (m_delegate)
        m_delegate->collectionViewLostFirstResponder(this);
    QWidget::focusOutEvent(event);
}

// Drops ------------------------------------------------------------------------------------------------

void BCCollectionView::updateDragHover(qint64 index)
{
    // Returning early on an unchanged index stops the delegate from getting an exit and enter pair
    // on every drag move.
    if (index == m_dragHoverIndex)
        return;
    update(rectOfItemAtIndex(m_dragHoverIndex).adjusted(-2, -2, 2, 2).toAlignedRect());
    // The exit for the old index is sent before the enter for the new one; either index may be
    // kNotFound.
    if (m_delegate)
        m_delegate->collectionViewDragExitedViewController(
            this, viewControllerForItemAtIndex(m_dragHoverIndex));
    m_dragHoverIndex = index;
    if (m_delegate)
        m_delegate->collectionViewDragEnteredViewController(this, viewControllerForItemAtIndex(index), index);
    update(rectOfItemAtIndex(index).adjusted(-2, -2, 2, 2).toAlignedRect());
}

Qt::DropAction BCCollectionView::dragUpdated(QDropEvent *event)
{
    // Works out the drop action for the pointer and moves the hover to match. A drag out of this
    // grid may only move onto an item that is not selected and that the delegate accepts; a drag
    // from elsewhere copies onto any accepted item. Anything else is ignored and the hover is
    // cleared.
    const qint64 hovered = m_layoutManager->indexOfItemAtPoint(event->position());
    const bool canDrop = m_delegate && hovered != kNotFound
        && m_delegate->collectionViewValidateDrop(this, event->mimeData(), hovered);
    Qt::DropAction action = Qt::IgnoreAction;
    qint64 hover = kNotFound;
    if (event->source() == this) {
        if (!m_selection.selectionIndexes().contains(hovered) && canDrop) {
            action = Qt::MoveAction;
            hover = hovered;
        }
    } else if (canDrop) {
        action = Qt::CopyAction;
        hover = hovered;
    }
    updateDragHover(hover);
    return action;
}

void BCCollectionView::dragEnterEvent(QDragEnterEvent *event)
{
    std::optional<Qt::DropAction> answer;
    if (m_delegate)
        answer = m_delegate->collectionViewDraggingEntered(this, event->mimeData());
    // An answer from the delegate replaces the grid's own, and then dragUpdated is skipped, so no
    // item is highlighted on entry.
    const Qt::DropAction action = answer ? *answer : dragUpdated(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void BCCollectionView::dragMoveEvent(QDragMoveEvent *event)
{
    // dragUpdated runs before the delegate is asked, so the hover keeps following the pointer even
    // when the delegate's answer overrides the action.
    const Qt::DropAction computed = dragUpdated(event);
    std::optional<Qt::DropAction> answer;
    if (m_delegate)
        answer = m_delegate->collectionViewDraggingEntered(this, event->mimeData());
    const Qt::DropAction action = answer ? *answer : computed;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void BCCollectionView::dragLeaveEvent(QDragLeaveEvent *)
{
    // The hover is cleared first, then the delegate gets the exit notice and then the end notice.
    updateDragHover(kNotFound);
    if (m_delegate) {
        m_delegate->collectionViewDraggingExited(this);
        m_delegate->collectionViewDraggingEnded(this);
    }
}

void BCCollectionView::dropEvent(QDropEvent *event)
{
    // The target is the item the last drag update hovered, not the drop position; it is read
    // before updateDragHover resets it.
    const qint64 hover = m_dragHoverIndex;
    const bool done = m_delegate
        && m_delegate->collectionViewPerformDragOperation(
            this, event->mimeData(), viewControllerForItemAtIndex(hover), itemAtIndex(hover));
    updateDragHover(kNotFound);
    if (m_delegate)
        m_delegate->collectionViewDraggingEnded(this);
    if (done)
        event->acceptProposedAction();
    else
        event->ignore();
}
