// Selection, marks, mouse, keys and drops of the grid.

#include "gallery/BCCollectionView.h"

#include "gallery/BCCollectionViewDelegate.h"
#include "gallery/BCCollectionViewLayoutManager.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

// Selecting ---------------------------------------------------------------------------------------

void BCCollectionView::selectItemAtIndex(qint64 index, bool inBulk)
{
    if (index < 0 || index >= itemCount())
        return;
    const bool allowed = !m_delegate
        || m_delegate->collectionViewShouldSelectItem(
            this, itemAtIndex(index), viewControllerForItemAtIndex(index));
    if (allowed) {
        m_selectionIndexes.add(index);
        delegateUpdateSelectionForItemAtIndex(index);
        delegateDidSelectItemAtIndex(index);
        if (!inBulk)
            delegateCollectionViewSelectionDidChange();
        if (shouldDrawSelections())
            update(rectOfItemAtIndex(index).adjusted(-2, 0, 2, 0).toAlignedRect());
    }
    if (!inBulk)
        m_lastSelectionIndex = index;
}

void BCCollectionView::selectItemsAtIndexes(const IndexSet &indexes)
{
    for (qint64 index : indexes)
        selectItemAtIndex(index, true);
    m_lastSelectionIndex = indexes.firstIndex();
    delegateCollectionViewSelectionDidChange();
}

void BCCollectionView::deselectItemAtIndex(qint64 index, bool inBulk)
{
    if (index < 0 || index >= itemCount()) {
        // An index left over from a longer list names no item: it just goes.
        m_selectionIndexes.remove(index);
        return;
    }
    m_selectionIndexes.remove(index);
    if (shouldDrawSelections())
        update(rectOfItemAtIndex(index).adjusted(-2, 0, 2, 0).toAlignedRect());
    if (!inBulk)
        delegateCollectionViewSelectionDidChange();
    delegateDidDeselectItemAtIndex(index);
    delegateUpdateDeselectionForItemAtIndex(index);
}

void BCCollectionView::deselectItemsAtIndexes(const IndexSet &indexes)
{
    for (qint64 index : indexes)
        deselectItemAtIndex(index, true);
    delegateCollectionViewSelectionDidChange();
}

void BCCollectionView::deselectAllItems()
{
    deselectItemsAtIndexes(IndexSet(m_selectionIndexes));
}

qint64 BCCollectionView::clampedAnchor() const
{
    const qint64 count = itemCount();
    if (count == 0)
        return kNotFound;
    return std::clamp<qint64>(m_lastSelectionIndex == kNotFound ? 0 : m_lastSelectionIndex, 0, count - 1);
}

void BCCollectionView::simpleSelectItemAtIndex(qint64 index)
{
    if (index < 0 || index >= itemCount())
        return;
    deselectAllItems();
    selectItemAtIndex(index);
    const QRectF r = rectOfItemAtIndex(index);
    const QRectF k = clipBounds();
    if (m_viewLayoutConstraint == 0) {
        if (r.x() < k.x())
            setClipBoundsOrigin(QPointF(r.x() - 2, 0));
        else if (r.right() > k.right())
            setClipBoundsOrigin(QPointF(r.x() - k.width() + r.width() + 2, 0));
        setEnclosingScrollViewNeedsLayout();
    } else {
        if (r.y() < k.y())
            setClipBoundsOrigin(QPointF(0, r.y()));
        else if (r.bottom() > k.bottom())
            setClipBoundsOrigin(QPointF(0, r.y() - k.height() + r.height()));
    }
}

void BCCollectionView::simpleMarkItemsInRange(
    IndexRange range, qint64 newIndex, bool invertMarked, bool skipNewIndex)
{
    const qint64 count = itemCount();
    for (qint64 index = std::max<qint64>(0, range.location); index < std::min(range.end(), count); ++index) {
        if (skipNewIndex && index == newIndex)
            continue;
        if (invertMarked)
            delegateDidInvertMarkedItemAtIndex(index);
        else
            delegateDidMarkItemAtIndex(index);
    }
    if (newIndex == kNotFound || count == 0)
        return;
    newIndex = std::clamp<qint64>(newIndex, 0, count - 1);
    m_lastSelectionIndex = newIndex;
    deselectAllItems();
    selectItemAtIndex(newIndex);
    scrollRectToVisible(rectOfItemAtIndex(newIndex));
}

void BCCollectionView::simpleMarkItemsInRangeAndInvertFirstItem(
    IndexRange range, qint64 newIndex, bool markForward, bool skipNewIndex)
{
    const qint64 count = itemCount();
    auto *tcx = dynamic_cast<BCCollectionViewTCXDelegate *>(m_delegate);
    qint64 original = kNotFound;
    auto visit = [&](qint64 index) {
        if (index < 0 || index >= count || (skipNewIndex && index == newIndex) || !tcx)
            return;
        QWidget *controller = viewControllerForItemAtIndex(index);
        if (original == kNotFound) {
            if (tcx->collectionViewDidInvertMarkedItem(this, itemAtIndex(index), index, controller))
                original = index;
            return;
        }
        tcx->collectionViewDidMarkedItemAsOriginalItem(
            this, itemAtIndex(index), index, itemAtIndex(original), controller);
    };
    if (markForward) {
        for (qint64 index = range.location; index < range.end(); ++index)
            visit(index);
    } else {
        for (qint64 index = range.end() - 1; index >= range.location; --index)
            visit(index);
    }
    simpleMarkItemsInRange({}, newIndex, false, false);
}

// Movement -----------------------------------------------------------------------------------------

namespace {

qint64 lineStep(const BCCollectionView &grid, bool horizontal, bool paging)
{
    const int mode = grid.viewLayoutConstraint();
    const bool wholeLine = paging || (horizontal && mode == 0) || (!horizontal && mode == 1);
    if (!wholeLine)
        return 1;
    const auto *manager = grid.layoutManager();
    qint64 line =
        mode != 0 ? manager->maximumNumberOfItemsPerRow() : manager->maximumNumberOfItemsPerColumn();
    if (paging) {
        const QSizeF cell = grid.cellSize();
        const QRectF visible = grid.visibleRect();
        qint64 pages = 1;
        if (cell.width() > 0 && cell.height() > 0)
            pages =
                mode != 0 ? qint64(visible.height() / cell.height()) : qint64(visible.width() / cell.width());
        line *= pages < 2 ? 1 : pages;
    }
    return std::max<qint64>(1, line);
}

} // namespace

qint64 BCCollectionView::newIncreasedIndex(bool horizontal, bool betweenPages, bool *isEndReached) const
{
    const qint64 anchor = clampedAnchor();
    if (anchor == kNotFound) {
        if (isEndReached)
            *isEndReached = true;
        return kNotFound;
    }
    const qint64 last = itemCount() - 1;
    const qint64 result = anchor + lineStep(*this, horizontal, betweenPages);
    if (isEndReached)
        *isEndReached = result > last;
    return std::min(result, last);
}

qint64 BCCollectionView::newDecreasedIndex(bool horizontal, bool betweenPages, bool *isBeginReached) const
{
    const qint64 anchor = clampedAnchor();
    if (anchor == kNotFound) {
        if (isBeginReached)
            *isBeginReached = true;
        return kNotFound;
    }
    const qint64 step = lineStep(*this, horizontal, betweenPages);
    if (isBeginReached)
        *isBeginReached = anchor < step;
    return step >= anchor ? 0 : anchor - step;
}

void BCCollectionView::moveLeft()
{
    const qint64 anchor = clampedAnchor();
    if (anchor != kNotFound && anchor != 0)
        simpleSelectItemAtIndex(newDecreasedIndex(true, false, nullptr));
}

void BCCollectionView::moveRight()
{
    const qint64 anchor = clampedAnchor();
    if (anchor != kNotFound && anchor != itemCount() - 1)
        simpleSelectItemAtIndex(newIncreasedIndex(true, false, nullptr));
}

void BCCollectionView::moveUp()
{
    const qint64 anchor = clampedAnchor();
    if (anchor != kNotFound && anchor != 0)
        simpleSelectItemAtIndex(newDecreasedIndex(false, false, nullptr));
}

void BCCollectionView::moveDown()
{
    const qint64 anchor = clampedAnchor();
    if (anchor != kNotFound && anchor != itemCount() - 1)
        simpleSelectItemAtIndex(newIncreasedIndex(false, false, nullptr));
}

void BCCollectionView::scrollPageUp()
{
    simpleSelectItemAtIndex(newDecreasedIndex(false, true, nullptr));
}

void BCCollectionView::scrollPageDown()
{
    simpleSelectItemAtIndex(newIncreasedIndex(false, true, nullptr));
}

void BCCollectionView::scrollToBeginningOfDocument()
{
    simpleSelectItemAtIndex(0);
}

void BCCollectionView::scrollToEndOfDocument()
{
    simpleSelectItemAtIndex(itemCount() - 1);
}

void BCCollectionView::moveLeftAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound || a == 0)
        return;
    bool begin = false;
    const qint64 n = newDecreasedIndex(true, false, &begin);
    simpleMarkItemsInRange({n, std::abs(a - n) + 1}, n, true, !begin);
}

void BCCollectionView::moveRightAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound || a == itemCount() - 1)
        return;
    bool end = false;
    const qint64 d = std::abs(newIncreasedIndex(true, false, &end) - a);
    simpleMarkItemsInRange({a, d + 1}, a + d, true, !end);
}

void BCCollectionView::moveUpAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound)
        return;
    bool begin = false;
    const qint64 n = newDecreasedIndex(false, false, &begin);
    simpleMarkItemsInRange({n, std::abs(a - n) + 1}, n, true, !begin);
}

void BCCollectionView::moveDownAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound)
        return;
    bool end = false;
    qint64 d = std::abs(newIncreasedIndex(false, false, &end) - a);
    if (d < 2)
        d = 1;
    simpleMarkItemsInRange({a, d + 1}, a + d, true, !end);
}

void BCCollectionView::moveToBeginningOfDocumentAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a != kNotFound)
        simpleMarkItemsInRange({0, a + 1}, 0, true, false);
}

void BCCollectionView::moveToEndOfDocumentAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a != kNotFound)
        simpleMarkItemsInRange({a, itemCount() - a}, itemCount() - 1, true, false);
}

void BCCollectionView::pageUpAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound)
        return;
    bool begin = false;
    const qint64 n = newDecreasedIndex(false, true, &begin);
    simpleMarkItemsInRangeAndInvertFirstItem({n, std::abs(a - n) + 1}, n, false, !begin);
}

void BCCollectionView::pageDownAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound)
        return;
    bool end = false;
    const qint64 d = std::abs(newIncreasedIndex(false, true, &end) - a);
    simpleMarkItemsInRangeAndInvertFirstItem({a, d + 1}, a + d, true, !end);
}

void BCCollectionView::deleteBackward()
{
    if (m_delegate)
        m_delegate->collectionViewDeleteItemsAtIndexes(this, m_selectionIndexes);
}

void BCCollectionView::deleteForward()
{
    deleteBackward();
}

void BCCollectionView::spacebarHandler()
{
    if (m_lastSelectionIndex != kNotFound)
        delegateDidInvertMarkedItemAtIndex(m_lastSelectionIndex);
}

void BCCollectionView::insertText(const QString &text)
{
    if (!m_delegate || !m_delegate->answersNameOfItem())
        return;
    m_clearKeyStrokesTimer.start();
    m_accumulatedKeyStrokes = (m_accumulatedKeyStrokes + text).toLower();
    for (qint64 index = 0; index < itemCount(); ++index) {
        if (!m_delegate->collectionViewNameOfItemStartsWith(
                this, itemAtIndex(index), m_accumulatedKeyStrokes))
            continue;
        deselectAllItems();
        selectItemAtIndex(index);
        const QRectF visible = visibleRect();
        if (height() > visible.height()) {
            const qreal top = std::min(qreal(height()) - visible.height(), rectOfItemAtIndex(index).top());
            setClipBoundsOrigin(QPointF(0, top));
        }
        return;
    }
}

void BCCollectionView::clearAccumulatedBuffer()
{
    m_accumulatedKeyStrokes.clear();
}

// Mouse ----------------------------------------------------------------------------------------------

void BCCollectionView::mouseDown(const Press &press)
{
    setFocus(Qt::MouseFocusReason);
    m_firstDrag = true;
    m_isDragging = true;
    m_mouseDraggingOriginIndex = kNotFound;
    m_mouseDownLocation = m_mouseDraggedLocation = press.position;
    const qint64 index = m_layoutManager->indexOfItemContentRectAtPoint(press.position);
    const bool isItem = index != kNotFound && index < itemCount();
    m_mouseMarkingOriginIndex = isItem ? index : kNotFound;
    if (isItem && m_delegate)
        m_delegate->collectionViewDidClickItem(this, itemAtIndex(index), viewControllerForItemAtIndex(index));
    m_originalSelectionIndexes = m_selectionIndexes;

    if (press.rightButton && !m_itemMarkingWithRightMouseButton) {
        if (auto *tcx = dynamic_cast<BCCollectionViewTCXDelegate *>(m_delegate)) {
            tcx->collectionViewShowMenuForItemAtIndex(this, isItem ? index : -1, press.globalPosition,
                isItem ? viewControllerForItemAtIndex(index) : nullptr);
        }
        // The menu took the release; end the gesture here so no item stays pinned.
        mouseUp();
        return;
    }
    const bool wasSelected = isItem && m_originalSelectionIndexes->contains(index);
    if (press.clickCount >= 2 && isItem && m_delegate && m_delegate->answersDoubleClick() && wasSelected) {
        m_delegate->collectionViewDidDoubleClickViewControllerAtIndex(
            this, viewControllerForItemAtIndex(index));
        return;
    }
    if (press.modifiers & Qt::ControlModifier) {
        if (isItem)
            delegateDidInvertMarkedItemAtIndex(index);
        return;
    }
    if (!isItem || wasSelected)
        return;
    deselectAllItems();
    const qint64 anchor = m_lastSelectionIndex;
    if ((press.modifiers & Qt::ShiftModifier) && anchor != kNotFound && anchor >= 0 && anchor < itemCount()) {
        // The anchor's own widget may have been recycled; its cell is always known.
        m_mouseDownLocation = rectOfItemAtIndex(anchor).center();
        delegateDidInvertMarkedItemAtIndex(anchor);
        for (qint64 j = std::min(index, anchor); j <= std::max(index, anchor); ++j) {
            if (j != anchor)
                delegateDidMarkItemAtIndexAsOriginalItemAtIndex(j, anchor);
        }
        deselectItemAtIndex(anchor);
    }
    selectItemAtIndex(index);
}

void BCCollectionView::mouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    autoscroll(position);
    if (!m_isDragging)
        return;
    const qint64 pressed = m_layoutManager->indexOfItemAtPoint(m_mouseDownLocation);
    QWidget *controller = viewControllerForItemAtIndex(pressed);
    if (controller) {
        if (auto *tcx = dynamic_cast<BCCollectionViewTCXDelegate *>(m_delegate)) {
            const QRectF content = m_layoutManager->contentRectOfItemAtIndex(pressed);
            tcx->collectionViewIsPointOnAreaForDragging(this,
                QPointF(m_mouseDownLocation.x() - content.x(),
                    content.y() + content.height() - m_mouseDownLocation.y()),
                controller);
        }
    }
    regularMouseDragged(position, modifiers);
}

void BCCollectionView::regularMouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    const qint64 s = m_layoutManager->indexOfItemContentRectAtPoint(m_mouseDownLocation);
    m_selectionChangedDisabled = true;
    update(bandRect().adjusted(-1, -1, 1, 1).toAlignedRect());
    m_mouseDraggedLocation = position;
    const qint64 c = m_layoutManager->indexOfItemContentRectAtPoint(position);

    if (m_mouseDraggingOriginIndex == kNotFound) {
        m_mouseDraggingOriginIndex = s != kNotFound ? s : c;
        if (m_mouseDraggingOriginIndex != kNotFound && !(modifiers & Qt::ShiftModifier))
            delegateDidInvertMarkedItemAtIndex(m_mouseDraggingOriginIndex);
    }
    update(bandRect().adjusted(-1, -1, 1, 1).toAlignedRect());

    if (m_firstDrag) {
        m_previousBandIndexes.reset();
        if (c == kNotFound) {
            m_selectionChangedDisabled = false;
            return;
        }
        m_firstDrag = false;
    }
    const IndexSet band = indexesOfItemContentRectsInRect(bandRect());
    for (qint64 index : band) {
        if (m_previousBandIndexes && m_previousBandIndexes->contains(index))
            continue;
        if (index != m_mouseDraggingOriginIndex)
            delegateDidMarkItemAtIndexAsOriginalItemAtIndex(index, m_mouseDraggingOriginIndex);
    }
    m_previousBandIndexes = band;

    if (c != kNotFound && c != m_lastSelectionIndex) {
        deselectAllItems();
        selectItemAtIndex(c);
        m_selectionChangedDisabled = false;
        delegateCollectionViewSelectionDidChange();
    } else {
        m_selectionChangedDisabled = false;
    }
}

void BCCollectionView::mouseUp()
{
    m_mouseMarkingOriginIndex = kNotFound;
    update(bandRect().adjusted(-1, -1, 1, 1).toAlignedRect());
    m_mouseDownLocation = m_mouseDraggedLocation = QPointF();
    m_isDragging = false;
    m_originalSelectionIndexes.reset();
}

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
    mouseDown({position, globalPosition, Qt::NoModifier, false, 1});
    return m_delegate ? m_delegate->collectionViewMenuForItemsAtIndexes(this, m_selectionIndexes) : nullptr;
}

void BCCollectionView::mousePressEvent(QMouseEvent *event)
{
    Press press {event->position(), event->globalPosition().toPoint(), event->modifiers(),
        event->button() == Qt::RightButton, 1};
    if (event->button() == Qt::RightButton)
        rightMouseDown(press);
    else if (event->button() == Qt::LeftButton)
        mouseDown(press);
    event->accept();
}

void BCCollectionView::mouseDoubleClickEvent(QMouseEvent *event)
{
    Press press {event->position(), event->globalPosition().toPoint(), event->modifiers(),
        event->button() == Qt::RightButton, 2};
    if (event->button() == Qt::RightButton)
        rightMouseDown(press);
    else if (event->button() == Qt::LeftButton)
        mouseDown(press);
    event->accept();
}

void BCCollectionView::mouseMoveEvent(QMouseEvent *event)
{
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

// Keys -----------------------------------------------------------------------------------------------

bool BCCollectionView::handleTypeSelectKey(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && !(modifiers & Qt::ShiftModifier))
        return false;
    // The key's own character, whatever the modifiers: Shift does not make capitals here.
    QString character = text.left(1);
    if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        character = QChar(u'a' + (event->key() - Qt::Key_A));
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (now - m_lastPressedKeyTimeInterval > 0.7)
        m_typeString = character;
    else
        m_typeString += character;
    m_lastPressedKeyTimeInterval = now;
    delegateTypeSelectWithString(m_typeString);
    return true;
}

bool BCCollectionView::interpretKeyEvent(QKeyEvent *event)
{
    using Command = void (BCCollectionView::*)();
    // The movement keys: the command alone and with Shift.
    struct Binding
    {
        int key;
        Command plain;
        Command shifted;
    };
    static const Binding bindings[] = {
        {Qt::Key_Left, &BCCollectionView::moveLeft, &BCCollectionView::moveLeftAndModifySelection},
        {Qt::Key_Right, &BCCollectionView::moveRight, &BCCollectionView::moveRightAndModifySelection},
        {Qt::Key_Up, &BCCollectionView::moveUp, &BCCollectionView::moveUpAndModifySelection},
        {Qt::Key_Down, &BCCollectionView::moveDown, &BCCollectionView::moveDownAndModifySelection},
        {Qt::Key_Home, &BCCollectionView::scrollToBeginningOfDocument,
            &BCCollectionView::moveToBeginningOfDocumentAndModifySelection},
        {Qt::Key_End, &BCCollectionView::scrollToEndOfDocument,
            &BCCollectionView::moveToEndOfDocumentAndModifySelection},
        {Qt::Key_PageUp, &BCCollectionView::scrollPageUp, &BCCollectionView::pageUpAndModifySelection},
        {Qt::Key_PageDown, &BCCollectionView::scrollPageDown, &BCCollectionView::pageDownAndModifySelection},
    };
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool plain = !(modifiers & ~Qt::ShiftModifier);
    const int key = event->key();
    if (key == Qt::Key_Down && modifiers == Qt::ControlModifier) {
        moveDown();
        return true;
    }
    for (const Binding &binding : bindings) {
        if (binding.key == key && plain) {
            (this->*(shift ? binding.shifted : binding.plain))();
            return true;
        }
    }
    if (modifiers != Qt::NoModifier)
        return false;
    if (key == Qt::Key_Backspace)
        deleteBackward();
    else if (key == Qt::Key_Delete)
        deleteForward();
    else if (key == Qt::Key_Space)
        insertText(QStringLiteral(" "));
    else
        return false;
    return true;
}

void BCCollectionView::keyPressEvent(QKeyEvent *event)
{
    if (handleTypeSelectKey(event) || interpretKeyEvent(event)) {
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
    if (index == m_dragHoverIndex)
        return;
    update(rectOfItemAtIndex(m_dragHoverIndex).adjusted(-2, -2, 2, 2).toAlignedRect());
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
    const qint64 hovered = m_layoutManager->indexOfItemAtPoint(event->position());
    const bool canDrop = m_delegate && hovered != kNotFound
        && m_delegate->collectionViewValidateDrop(this, event->mimeData(), hovered);
    Qt::DropAction action = Qt::IgnoreAction;
    qint64 hover = kNotFound;
    if (event->source() == this) {
        if (!m_selectionIndexes.contains(hovered) && canDrop) {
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
    updateDragHover(kNotFound);
    if (m_delegate) {
        m_delegate->collectionViewDraggingExited(this);
        m_delegate->collectionViewDraggingEnded(this);
    }
}

void BCCollectionView::dropEvent(QDropEvent *event)
{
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
