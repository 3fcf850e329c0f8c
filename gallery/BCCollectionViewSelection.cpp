/*
 * Keeps the grid's selected indexes, the anchor (m_lastSelectionIndex) that keyboard moves start
 * from, the state of a mouse gesture and two type-select buffers. Keys and mouse events come in
 * from the grid, and changes go out to the delegate through the grid's helpers: per-item select
 * and deselect notices, mark notices, and selection-changed notices that bulk operations hold back
 * until the end. Movement starts from the anchor clamped into the content and steps by one item,
 * one line or a page of lines, using counts from the layout manager. A mouse gesture runs in the
 * order mouseDown, mouseDragged, mouseUp, and the drag state set on the press is what the later
 * calls read.
 */
#include "gallery/BCCollectionViewSelection.h"

#include "gallery/BCCollectionView.h"
#include "gallery/BCCollectionViewDelegate.h"
#include "gallery/BCCollectionViewLayoutManager.h"

#include <QDateTime>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>

BCCollectionViewSelection::BCCollectionViewSelection(BCCollectionView &grid)
    : m_grid(grid)
{
    // The insertText buffer is cleared 1 second after the last keystroke; each keystroke restarts
    // the timer.
    m_clearKeyStrokesTimer.setSingleShot(true);
    m_clearKeyStrokesTimer.setInterval(1000);
    QObject::connect(&m_clearKeyStrokesTimer, &QTimer::timeout, &m_clearKeyStrokesTimer,
        [this] { clearAccumulatedBuffer(); });
}

// Selecting ---------------------------------------------------------------------------------------

void BCCollectionViewSelection::selectItemAtIndex(qint64 index, bool inBulk)
{
    if (index < 0 || index >= m_grid.itemCount())
        return;
    // With no delegate every item may be selected.
    const bool allowed = !m_grid.delegate()
        || m_grid.delegate()->collectionViewShouldSelectItem(
            &m_grid, m_grid.itemAtIndex(index), m_grid.viewControllerForItemAtIndex(index));
    if (allowed) {
        m_selectionIndexes.add(index);
        m_grid.delegateUpdateSelectionForItemAtIndex(index);
        m_grid.delegateDidSelectItemAtIndex(index);
        if (!inBulk)
            m_grid.delegateCollectionViewSelectionDidChange();
        if (m_grid.shouldDrawSelections())
            m_grid.update(m_grid.rectOfItemAtIndex(index).adjusted(-2, 0, 2, 0).toAlignedRect());
    }
    // The anchor moves even when the delegate refused the item.
    if (!inBulk)
        m_lastSelectionIndex = index;
}

void BCCollectionViewSelection::selectItemsAtIndexes(const IndexSet &indexes)
{
    for (qint64 index : indexes)
        selectItemAtIndex(index, true);
    // The anchor becomes the set's first index, and one change notice is sent even for an empty
    // set.
    m_lastSelectionIndex = indexes.firstIndex();
    m_grid.delegateCollectionViewSelectionDidChange();
}

void BCCollectionViewSelection::deselectItemAtIndex(qint64 index, bool inBulk)
{
    // No repaint or delegate notice is sent for such an index.
    if (index < 0 || index >= m_grid.itemCount()) {
        // An index left over from a longer list names no item: it just goes.
        m_selectionIndexes.remove(index);
        return;
    }
    m_selectionIndexes.remove(index);
    if (m_grid.shouldDrawSelections())
        m_grid.update(m_grid.rectOfItemAtIndex(index).adjusted(-2, 0, 2, 0).toAlignedRect());
    // Unlike selecting, the change notice comes before the deselect notices.
    if (!inBulk)
        m_grid.delegateCollectionViewSelectionDidChange();
    m_grid.delegateDidDeselectItemAtIndex(index);
    m_grid.delegateUpdateDeselectionForItemAtIndex(index);
}

void BCCollectionViewSelection::deselectItemsAtIndexes(const IndexSet &indexes)
{
    for (qint64 index : indexes)
        deselectItemAtIndex(index, true);
    m_grid.delegateCollectionViewSelectionDidChange();
}

void BCCollectionViewSelection::deselectAllItems()
{
    // Iterates over a copy, because each deselect removes from the live set.
    deselectItemsAtIndexes(IndexSet(m_selectionIndexes));
}

qint64 BCCollectionViewSelection::clampedAnchor() const
{
    const qint64 count = m_grid.itemCount();
    if (count == 0)
        return kNotFound;
    // No anchor counts as item 0 and an anchor past the end is pulled back: an anchor of 12 with
    // 10 items gives 9.
    return std::clamp<qint64>(m_lastSelectionIndex == kNotFound ? 0 : m_lastSelectionIndex, 0, count - 1);
}

void BCCollectionViewSelection::simpleSelectItemAtIndex(qint64 index)
{
    if (index < 0 || index >= m_grid.itemCount())
        return;
    deselectAllItems();
    selectItemAtIndex(index);
    const QRectF r = m_grid.rectOfItemAtIndex(index);
    const QRectF k = m_grid.clipBounds();
    // Scrolls only as far as needed to show the item. In the strip the clip moves horizontally
    // with a 2 pixel margin and y reset to 0: a clip from 0 to 400 and an item from 380 to 480
    // give origin 380 - 400 + 100 + 2 = 82. Otherwise it moves vertically with x reset to 0.
    if (m_grid.viewLayoutConstraint() == 0) {
        if (r.x() < k.x())
            m_grid.setClipBoundsOrigin(QPointF(r.x() - 2, 0));
        else if (r.right() > k.right())
            m_grid.setClipBoundsOrigin(QPointF(r.x() - k.width() + r.width() + 2, 0));
        m_grid.setEnclosingScrollViewNeedsLayout();
    } else {
        if (r.y() < k.y())
            m_grid.setClipBoundsOrigin(QPointF(0, r.y()));
        else if (r.bottom() > k.bottom())
            m_grid.setClipBoundsOrigin(QPointF(0, r.y() - k.height() + r.height()));
    }
}

void BCCollectionViewSelection::simpleMarkItemsInRange(
    IndexRange range, qint64 newIndex, bool invertMarked, bool skipNewIndex)
{
    const qint64 count = m_grid.itemCount();
    // The range is clipped to the existing items, so ranges reaching past either end are safe to
    // pass.
    for (qint64 index = std::max<qint64>(0, range.location); index < std::min(range.end(), count); ++index) {
        if (skipNewIndex && index == newIndex)
            continue;
        if (invertMarked)
            m_grid.delegateDidInvertMarkedItemAtIndex(index);
        else
            m_grid.delegateDidMarkItemAtIndex(index);
    }
    // With a new index the selection is replaced by that single item, which is then scrolled into
    // view; it is clamped first, so a step past the end lands on the last item.
    if (newIndex == kNotFound || count == 0)
        return;
    newIndex = std::clamp<qint64>(newIndex, 0, count - 1);
    m_lastSelectionIndex = newIndex;
    deselectAllItems();
    selectItemAtIndex(newIndex);
    m_grid.scrollRectToVisible(m_grid.rectOfItemAtIndex(newIndex));
}

void BCCollectionViewSelection::simpleMarkItemsInRangeAndInvertFirstItem(
    IndexRange range, qint64 newIndex, bool markForward, bool skipNewIndex)
{
    const qint64 count = m_grid.itemCount();
    // Marks are sent only to an editor delegate; without one nothing is marked but the new index
    // is still selected.
    auto *tcx = dynamic_cast<BCCollectionViewTCXDelegate *>(m_grid.delegate());
    qint64 original = kNotFound;
    auto visit = [&](qint64 index) {
        if (index < 0 || index >= count || (skipNewIndex && index == newIndex) || !tcx)
            return;
        QWidget *controller = m_grid.viewControllerForItemAtIndex(index);
        // Every visited item is inverted until one answers that it is now marked; that one becomes
        // the original, and every later item is marked against it. The walk direction therefore
        // decides which item can become the original.
        if (original == kNotFound) {
            if (tcx->collectionViewDidInvertMarkedItem(&m_grid, m_grid.itemAtIndex(index), index, controller))
                original = index;
            return;
        }
        tcx->collectionViewDidMarkedItemAsOriginalItem(
            &m_grid, m_grid.itemAtIndex(index), index, m_grid.itemAtIndex(original), controller);
    };
    if (markForward) {
        for (qint64 index = range.location; index < range.end(); ++index)
            visit(index);
    } else {
        for (qint64 index = range.end() - 1; index >= range.location; --index)
            visit(index);
    }
    // An empty range marks nothing and only moves the anchor and selection to the new index.
    simpleMarkItemsInRange({}, newIndex, false, false);
}

// Movement -----------------------------------------------------------------------------------------

namespace {

qint64 lineStep(const BCCollectionView &grid, bool horizontal, bool paging)
{
    const int mode = grid.viewLayoutConstraint();
    // A step along the flow of items is one item. Moving across lines (vertical with rows,
    // horizontal in the strip) or paging steps a whole line.
    const bool wholeLine = paging || (horizontal && mode == 0) || (!horizontal && mode == 1);
    if (!wholeLine)
        return 1;
    const auto *manager = grid.layoutManager();
    qint64 line =
        mode != 0 ? manager->maximumNumberOfItemsPerRow() : manager->maximumNumberOfItemsPerColumn();
    // Paging multiplies by the number of whole lines visible, at least 1. Example with rows of 4,
    // a visible height of 700 and 200-high cells: 3 lines, a step of 12.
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

qint64 BCCollectionViewSelection::newIncreasedIndex(
    bool horizontal, bool betweenPages, bool *isEndReached) const
{
    const qint64 anchor = clampedAnchor();
    if (anchor == kNotFound) {
        if (isEndReached)
            *isEndReached = true;
        return kNotFound;
    }
    const qint64 last = m_grid.itemCount() - 1;
    // Capped at the last item, with the end flag set when the step would pass it: anchor 8 and
    // step 4 with 10 items give 9 and an end reached.
    const qint64 result = anchor + lineStep(m_grid, horizontal, betweenPages);
    if (isEndReached)
        *isEndReached = result > last;
    return std::min(result, last);
}

qint64 BCCollectionViewSelection::newDecreasedIndex(
    bool horizontal, bool betweenPages, bool *isBeginReached) const
{
    const qint64 anchor = clampedAnchor();
    if (anchor == kNotFound) {
        if (isBeginReached)
            *isBeginReached = true;
        return kNotFound;
    }
    const qint64 step = lineStep(m_grid, horizontal, betweenPages);
    // When the step is not smaller than the anchor the result is 0; the flag is set only when the
    // step is strictly larger, so anchor 4 with step 4 gives 0 without it.
    if (isBeginReached)
        *isBeginReached = anchor < step;
    return step >= anchor ? 0 : anchor - step;
}

void BCCollectionViewSelection::moveLeft()
{
    const qint64 anchor = clampedAnchor();
    // Does nothing on the first item, or when there are no items.
    if (anchor != kNotFound && anchor != 0)
        simpleSelectItemAtIndex(newDecreasedIndex(true, false, nullptr));
}

void BCCollectionViewSelection::moveRight()
{
    const qint64 anchor = clampedAnchor();
    if (anchor != kNotFound && anchor != m_grid.itemCount() - 1)
        simpleSelectItemAtIndex(newIncreasedIndex(true, false, nullptr));
}

void BCCollectionViewSelection::moveUp()
{
    const qint64 anchor = clampedAnchor();
    if (anchor != kNotFound && anchor != 0)
        simpleSelectItemAtIndex(newDecreasedIndex(false, false, nullptr));
}

void BCCollectionViewSelection::moveDown()
{
    const qint64 anchor = clampedAnchor();
    if (anchor != kNotFound && anchor != m_grid.itemCount() - 1)
        simpleSelectItemAtIndex(newIncreasedIndex(false, false, nullptr));
}

void BCCollectionViewSelection::scrollPageUp()
{
    // No end check is needed: a kNotFound from an empty grid is refused by
    // simpleSelectItemAtIndex.
    simpleSelectItemAtIndex(newDecreasedIndex(false, true, nullptr));
}

void BCCollectionViewSelection::scrollPageDown()
{
    simpleSelectItemAtIndex(newIncreasedIndex(false, true, nullptr));
}

void BCCollectionViewSelection::scrollToBeginningOfDocument()
{
    simpleSelectItemAtIndex(0);
}

void BCCollectionViewSelection::scrollToEndOfDocument()
{
    simpleSelectItemAtIndex(m_grid.itemCount() - 1);
}

void BCCollectionViewSelection::moveLeftAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound || a == 0)
        return;
    bool begin = false;
    const qint64 n = newDecreasedIndex(true, false, &begin);
    // Inverts each item from the new index to the anchor inclusive, skipping the new index unless
    // the move hit the beginning, then selects the new index. Example: anchor 5 gives new index 4,
    // range {4, 2}, item 5 inverted and item 4 selected.
    simpleMarkItemsInRange({n, std::abs(a - n) + 1}, n, true, !begin);
}

void BCCollectionViewSelection::moveRightAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound || a == m_grid.itemCount() - 1)
        return;
    bool end = false;
    const qint64 d = std::abs(newIncreasedIndex(true, false, &end) - a);
    // Example: anchor 5 gives d = 1, range {5, 2}, item 5 inverted and item 6 selected; item 6 is
    // inverted only when the move hit the end.
    simpleMarkItemsInRange({a, d + 1}, a + d, true, !end);
}

void BCCollectionViewSelection::moveUpAndModifySelection()
{
    const qint64 a = clampedAnchor();
    // Unlike the left move there is no stop at item 0: there the beginning is reached, so item 0
    // is inverted and selected again.
    if (a == kNotFound)
        return;
    bool begin = false;
    const qint64 n = newDecreasedIndex(false, false, &begin);
    simpleMarkItemsInRange({n, std::abs(a - n) + 1}, n, true, !begin);
}

void BCCollectionViewSelection::moveDownAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound)
        return;
    bool end = false;
    qint64 d = std::abs(newIncreasedIndex(false, false, &end) - a);
    // A step of 0, only possible on the last item, is raised to 1: the range is clipped back to
    // that item, which is inverted, and the clamped new index keeps it selected.
    if (d < 2)
        d = 1;
    simpleMarkItemsInRange({a, d + 1}, a + d, true, !end);
}

void BCCollectionViewSelection::moveToBeginningOfDocumentAndModifySelection()
{
    const qint64 a = clampedAnchor();
    // Inverts every item from 0 through the anchor and selects item 0.
    if (a != kNotFound)
        simpleMarkItemsInRange({0, a + 1}, 0, true, false);
}

void BCCollectionViewSelection::moveToEndOfDocumentAndModifySelection()
{
    const qint64 a = clampedAnchor();
    // Inverts every item from the anchor to the end and selects the last one.
    if (a != kNotFound)
        simpleMarkItemsInRange({a, m_grid.itemCount() - a}, m_grid.itemCount() - 1, true, false);
}

void BCCollectionViewSelection::pageUpAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound)
        return;
    bool begin = false;
    const qint64 n = newDecreasedIndex(false, true, &begin);
    // Paging walks from the anchor back to the new index, so the anchor end of the range is the
    // first candidate for the original item.
    simpleMarkItemsInRangeAndInvertFirstItem({n, std::abs(a - n) + 1}, n, false, !begin);
}

void BCCollectionViewSelection::pageDownAndModifySelection()
{
    const qint64 a = clampedAnchor();
    if (a == kNotFound)
        return;
    bool end = false;
    const qint64 d = std::abs(newIncreasedIndex(false, true, &end) - a);
    simpleMarkItemsInRangeAndInvertFirstItem({a, d + 1}, a + d, true, !end);
}

void BCCollectionViewSelection::deleteBackward()
{
    // The delegate gets the whole selection; Delete is handled the same way as Backspace.
    if (m_grid.delegate())
        m_grid.delegate()->collectionViewDeleteItemsAtIndexes(&m_grid, m_selectionIndexes);
}

void BCCollectionViewSelection::deleteForward()
{
    deleteBackward();
}

void BCCollectionViewSelection::spacebarHandler()
{
    // Uses the anchor as stored, without clamping.
    if (m_lastSelectionIndex != kNotFound)
        m_grid.delegateDidInvertMarkedItemAtIndex(m_lastSelectionIndex);
}

void BCCollectionViewSelection::insertText(const QString &text)
{
    if (!m_grid.delegate() || !m_grid.delegate()->answersNameOfItem())
        return;
    m_clearKeyStrokesTimer.start();
    // The buffer is compared lowercased, and keeps its text for a second even when nothing
    // matches.
    m_accumulatedKeyStrokes = (m_accumulatedKeyStrokes + text).toLower();
    // Only the first item whose name matches is selected.
    for (qint64 index = 0; index < m_grid.itemCount(); ++index) {
        if (!m_grid.delegate()->collectionViewNameOfItemStartsWith(
                &m_grid, m_grid.itemAtIndex(index), m_accumulatedKeyStrokes))
            continue;
        deselectAllItems();
        selectItemAtIndex(index);
        const QRectF visible = m_grid.visibleRect();
        // When the grid is taller than its visible area the item's top is scrolled to the top of
        // the view, limited so the view never passes the grid's end.
        if (m_grid.height() > visible.height()) {
            const qreal top =
                std::min(qreal(m_grid.height()) - visible.height(), m_grid.rectOfItemAtIndex(index).top());
            m_grid.setClipBoundsOrigin(QPointF(0, top));
        }
        return;
    }
}

void BCCollectionViewSelection::clearAccumulatedBuffer()
{
    m_accumulatedKeyStrokes.clear();
}

// Mouse ----------------------------------------------------------------------------------------------

void BCCollectionViewSelection::mouseDown(const BCCollectionViewPress &press)
{
    m_grid.setFocus(Qt::MouseFocusReason);
    // Both drag flags start set; the drag origin is chosen by the first drag move.
    m_firstDrag = true;
    m_isDragging = true;
    m_mouseDraggingOriginIndex = kNotFound;
    m_mouseDownLocation = m_mouseDraggedLocation = press.position;
    // Only the content rectangle counts, so a press in a cell's inset margin is treated as empty
    // space.
    const qint64 index = m_grid.layoutManager()->indexOfItemContentRectAtPoint(press.position);
    // Also guards against a layout that still holds more items than the content.
    const bool isItem = index != kNotFound && index < m_grid.itemCount();
    m_mouseMarkingOriginIndex = isItem ? index : kNotFound;
    if (isItem && m_grid.delegate())
        m_grid.delegate()->collectionViewDidClickItem(
            &m_grid, m_grid.itemAtIndex(index), m_grid.viewControllerForItemAtIndex(index));
    // The selection as it was before the press; it decides below whether the pressed item was
    // already selected.
    m_originalSelectionIndexes = m_selectionIndexes;

    // A right press with right-button marking off shows the item menu through an editor delegate
    // and ends the gesture at once, leaving the selection unchanged.
    if (press.rightButton && !m_itemMarkingWithRightMouseButton) {
        if (auto *tcx = dynamic_cast<BCCollectionViewTCXDelegate *>(m_grid.delegate())) {
            tcx->collectionViewShowMenuForItemAtIndex(&m_grid, isItem ? index : -1, press.globalPosition,
                isItem ? m_grid.viewControllerForItemAtIndex(index) : nullptr);
        }
        // The menu took the release; end the gesture here so no item stays pinned.
        mouseUp();
        return;
    }
    const bool wasSelected = isItem && m_originalSelectionIndexes->contains(index);
    // A second click on an already selected item goes only to the delegate's double-click, and
    // only when it answers double clicks; otherwise the press goes on.
    if (press.clickCount >= 2 && isItem && m_grid.delegate() && m_grid.delegate()->answersDoubleClick()
        && wasSelected) {
        m_grid.delegate()->collectionViewDidDoubleClickViewControllerAtIndex(
            &m_grid, m_grid.viewControllerForItemAtIndex(index));
        return;
    }
    // Ctrl toggles the mark of the pressed item and leaves the selection alone.
    if (press.modifiers & Qt::ControlModifier) {
        if (isItem)
            m_grid.delegateDidInvertMarkedItemAtIndex(index);
        return;
    }
    // A press on empty space or on an already selected item keeps the selection, so a drag can
    // start from it.
    if (!isItem || wasSelected)
        return;
    deselectAllItems();
    const qint64 anchor = m_lastSelectionIndex;
    // Shift with an anchor that names an item: the press location moves to the anchor's cell
    // centre, so a following drag starts there; the anchor is inverted, every other item between
    // it and the pressed one is marked against it, and it is deselected before the pressed item is
    // selected and becomes the new anchor.
    if ((press.modifiers & Qt::ShiftModifier) && anchor != kNotFound && anchor >= 0
        && anchor < m_grid.itemCount()) {
        // The anchor's own widget may have been recycled; its cell is always known.
        m_mouseDownLocation = m_grid.rectOfItemAtIndex(anchor).center();
        m_grid.delegateDidInvertMarkedItemAtIndex(anchor);
        for (qint64 j = std::min(index, anchor); j <= std::max(index, anchor); ++j) {
            if (j != anchor)
                m_grid.delegateDidMarkItemAtIndexAsOriginalItemAtIndex(j, anchor);
        }
        deselectItemAtIndex(anchor);
    }
    selectItemAtIndex(index);
}

void BCCollectionViewSelection::mouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    // Autoscrolls even when no gesture is under way.
    m_grid.autoscroll(position);
    if (!m_isDragging)
        return;
    const qint64 pressed = m_grid.layoutManager()->indexOfItemAtPoint(m_mouseDownLocation);
    QWidget *controller = m_grid.viewControllerForItemAtIndex(pressed);
    if (controller) {
        // The point given is relative to the pressed item's content rectangle, with y measured up
        // from its bottom edge: a content rectangle at (10, 20) 100 high and a press at (30, 50)
        // give (20, 70).
        if (auto *tcx = dynamic_cast<BCCollectionViewTCXDelegate *>(m_grid.delegate())) {
            const QRectF content = m_grid.layoutManager()->contentRectOfItemAtIndex(pressed);
            tcx->collectionViewIsPointOnAreaForDragging(&m_grid,
                QPointF(m_mouseDownLocation.x() - content.x(),
                    content.y() + content.height() - m_mouseDownLocation.y()),
                controller);
        }
    }
    regularMouseDragged(position, modifiers);
}

void BCCollectionViewSelection::regularMouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    // The item whose content rectangle holds the press location, which Shift may have moved to the
    // anchor.
    const qint64 s = m_grid.layoutManager()->indexOfItemContentRectAtPoint(m_mouseDownLocation);
    // Held while the band is worked on and cleared on every way out of this method.
    m_selectionNoticeHeld = true;
    // The band area is repainted both before and after the dragged location is updated.
    m_grid.update(m_grid.bandRect().adjusted(-1, -1, 1, 1).toAlignedRect());
    m_mouseDraggedLocation = position;
    const qint64 c = m_grid.layoutManager()->indexOfItemContentRectAtPoint(position);

    // The first move fixes the drag origin: the pressed item, else the item under the pointer. It
    // is inverted unless Shift is held.
    if (m_mouseDraggingOriginIndex == kNotFound) {
        m_mouseDraggingOriginIndex = s != kNotFound ? s : c;
        if (m_mouseDraggingOriginIndex != kNotFound && !(modifiers & Qt::ShiftModifier))
            m_grid.delegateDidInvertMarkedItemAtIndex(m_mouseDraggingOriginIndex);
    }
    m_grid.update(m_grid.bandRect().adjusted(-1, -1, 1, 1).toAlignedRect());

    // Banding starts only once the pointer reaches an item's content rectangle; until then every
    // move resets the band and returns.
    if (m_firstDrag) {
        m_previousBandIndexes.reset();
        if (c == kNotFound) {
            m_selectionNoticeHeld = false;
            return;
        }
        m_firstDrag = false;
    }
    const IndexSet band = m_grid.indexesOfItemContentRectsInRect(m_grid.bandRect());
    // Only items that newly entered the band are marked against the origin; items that leave it
    // keep their marks.
    for (qint64 index : band) {
        if (m_previousBandIndexes && m_previousBandIndexes->contains(index))
            continue;
        if (index != m_mouseDraggingOriginIndex)
            m_grid.delegateDidMarkItemAtIndexAsOriginalItemAtIndex(index, m_mouseDraggingOriginIndex);
    }
    m_previousBandIndexes = band;

    // The selection follows the item under the pointer, with one extra change notice after the
    // hold is lifted.
    if (c != kNotFound && c != m_lastSelectionIndex) {
        deselectAllItems();
        selectItemAtIndex(c);
        m_selectionNoticeHeld = false;
        m_grid.delegateCollectionViewSelectionDidChange();
    } else {
        m_selectionNoticeHeld = false;
    }
}

void BCCollectionViewSelection::mouseUp()
{
    // Clears the gesture; the drag origin is reset only by the next mouseDown.
    m_mouseMarkingOriginIndex = kNotFound;
    m_grid.update(m_grid.bandRect().adjusted(-1, -1, 1, 1).toAlignedRect());
    m_mouseDownLocation = m_mouseDraggedLocation = QPointF();
    m_isDragging = false;
    m_originalSelectionIndexes.reset();
}

// Keys -----------------------------------------------------------------------------------------------

bool BCCollectionViewSelection::handleTypeSelectKey(QKeyEvent *event)
{
    const QString text = event->text();
    // Takes printable characters other than whitespace; keys such as the arrows have no text and
    // fall through.
    if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Accepted with no modifier or with Shift among them; Ctrl or Alt alone refuse the key.
    if (modifiers != Qt::NoModifier && !(modifiers & Qt::ShiftModifier))
        return false;
    // The key's own character, whatever the modifiers: Shift does not make capitals here.
    QString character = text.left(1);
    if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        character = QChar(u'a' + (event->key() - Qt::Key_A));
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // Keys less than 0.7 seconds apart extend the string, a longer pause starts over: "c" then "a"
    // 0.3 seconds later gives "ca", a second later just "a". This buffer is separate from the one
    // insertText fills.
    if (now - m_lastPressedKeyTimeInterval > 0.7)
        m_typeString = character;
    else
        m_typeString += character;
    m_lastPressedKeyTimeInterval = now;
    m_grid.delegateTypeSelectWithString(m_typeString);
    return true;
}

bool BCCollectionViewSelection::interpretKeyEvent(QKeyEvent *event)
{
    using Command = void (BCCollectionViewSelection::*)();
    // The movement keys: the command alone and with Shift.
    struct Binding
    {
        int key;
        Command plain;
        Command shifted;
    };
    static const Binding bindings[] = {
        {Qt::Key_Left, &BCCollectionViewSelection::moveLeft,
            &BCCollectionViewSelection::moveLeftAndModifySelection},
        {Qt::Key_Right, &BCCollectionViewSelection::moveRight,
            &BCCollectionViewSelection::moveRightAndModifySelection},
        {Qt::Key_Up, &BCCollectionViewSelection::moveUp,
            &BCCollectionViewSelection::moveUpAndModifySelection},
        {Qt::Key_Down, &BCCollectionViewSelection::moveDown,
            &BCCollectionViewSelection::moveDownAndModifySelection},
        {Qt::Key_Home, &BCCollectionViewSelection::scrollToBeginningOfDocument,
            &BCCollectionViewSelection::moveToBeginningOfDocumentAndModifySelection},
        {Qt::Key_End, &BCCollectionViewSelection::scrollToEndOfDocument,
            &BCCollectionViewSelection::moveToEndOfDocumentAndModifySelection},
        {Qt::Key_PageUp, &BCCollectionViewSelection::scrollPageUp,
            &BCCollectionViewSelection::pageUpAndModifySelection},
        {Qt::Key_PageDown, &BCCollectionViewSelection::scrollPageDown,
            &BCCollectionViewSelection::pageDownAndModifySelection},
    };
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // The bindings fire only when Shift is the sole modifier or there is none; Shift picks the
    // selection-extending command.
    const bool plain = !(modifiers & ~Qt::ShiftModifier);
    const int key = event->key();
    // Ctrl+Down is the one modified key with its own meaning: a plain move down.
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
    // The remaining keys count only with no modifier at all.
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
