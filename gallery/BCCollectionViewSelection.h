#pragma once

#include "gallery/IndexSet.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <optional>

class BCCollectionView;
class QKeyEvent;

/// One mouse press as the grid handles it.
struct BCCollectionViewPress
{
    QPointF position;
    QPoint globalPosition;
    Qt::KeyboardModifiers modifiers;
    bool rightButton = false;
    int clickCount = 1;
};

/// The grid's selection and what changes it: the selected indexes and the anchor of keyboard
/// movement, marking of ranges, the mouse gesture (press, rubber band, release), the key table
/// and type-select.
///
/// Each grid owns one; the grid's widget events come here, and the selection answers through the
/// grid: its delegate notices, its mark requests (which the editor's grid forwards), scrolling and
/// repainting. Indexes are signed; every command ignores an index outside the content. Main
/// thread only.
class BCCollectionViewSelection
{
public:
    explicit BCCollectionViewSelection(BCCollectionView &grid);

    const IndexSet &selectionIndexes() const { return m_selectionIndexes; }
    /// The anchor of keyboard movement and of Shift-clicks.
    qint64 lastSelectionIndex() const { return m_lastSelectionIndex; }
    /// The selection as it was when the mouse went down; none outside a press.
    const std::optional<IndexSet> &originalSelectionIndexes() const { return m_originalSelectionIndexes; }
    /// The item under the mouse press; kNotFound outside a press on an item.
    qint64 mouseMarkingOriginIndex() const { return m_mouseMarkingOriginIndex; }
    /// The item the rubber band started from; kNotFound before a drag.
    qint64 mouseDraggingOriginIndex() const { return m_mouseDraggingOriginIndex; }
    void setMouseDraggingOriginIndex(qint64 index) { m_mouseDraggingOriginIndex = index; }
    QPointF mouseDownLocation() const { return m_mouseDownLocation; }
    QPointF mouseDraggedLocation() const { return m_mouseDraggedLocation; }
    /// A right press marks like a left one, its menu waiting for a held button.
    bool itemMarkingWithRightMouseButton() const { return m_itemMarkingWithRightMouseButton; }
    void setItemMarkingWithRightMouseButton(bool on) { m_itemMarkingWithRightMouseButton = on; }
    /// The typed characters of the delegate's type-select, and when the last one came (seconds
    /// since the epoch); a pause of more than 0.7 s starts a new string.
    QString typeString() const { return m_typeString; }
    double lastPressedKeyTimeInterval() const { return m_lastPressedKeyTimeInterval; }
    void setLastPressedKeyTimeInterval(double seconds) { m_lastPressedKeyTimeInterval = seconds; }
    /// The text of the older type-select, cleared a second after the last key.
    QString accumulatedKeyStrokes() const { return m_accumulatedKeyStrokes; }
    /// While a drag step changes the selection its notices wait for the step's end.
    bool isSelectionNoticeHeld() const { return m_selectionNoticeHeld; }

    // Selecting.
    void selectItemAtIndex(qint64 index, bool inBulk = false);
    void selectItemsAtIndexes(const IndexSet &indexes);
    void deselectItemAtIndex(qint64 index, bool inBulk = false);
    void deselectItemsAtIndexes(const IndexSet &indexes);
    void deselectAllItems();
    /// Forgets the selection without notices (the items it named are gone).
    void clear() { m_selectionIndexes.clear(); }
    /// Deselects all, selects the index and scrolls it into view; nothing for kNotFound.
    void simpleSelectItemAtIndex(qint64 index);
    void simpleMarkItemsInRange(IndexRange range, qint64 newIndex, bool invertMarked, bool skipNewIndex);
    void simpleMarkItemsInRangeAndInvertFirstItem(
        IndexRange range, qint64 newIndex, bool markForward, bool skipNewIndex);
    qint64 newIncreasedIndex(bool horizontal, bool betweenPages, bool *isEndReached) const;
    qint64 newDecreasedIndex(bool horizontal, bool betweenPages, bool *isBeginReached) const;

    // Movement commands, as the key table sends them.
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();
    void scrollPageUp();
    void scrollPageDown();
    void scrollToBeginningOfDocument();
    void scrollToEndOfDocument();
    void moveLeftAndModifySelection();
    void moveRightAndModifySelection();
    void moveUpAndModifySelection();
    void moveDownAndModifySelection();
    void moveToBeginningOfDocumentAndModifySelection();
    void moveToEndOfDocumentAndModifySelection();
    void pageUpAndModifySelection();
    void pageDownAndModifySelection();
    void deleteBackward();
    void deleteForward();
    void spacebarHandler();
    /// The older type-select: typed text matched against item names through the delegate.
    void insertText(const QString &text);
    void clearAccumulatedBuffer();

    // The mouse gesture.
    void mouseDown(const BCCollectionViewPress &press);
    void mouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers);
    void regularMouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers);
    void mouseUp();

    /// Type-select keys go to the grid's type-select; true when the key was one.
    bool handleTypeSelectKey(QKeyEvent *event);
    /// Runs the command bound to the key; false when the key has none.
    bool interpretKeyEvent(QKeyEvent *event);

private:
    /// The anchor kept inside the content; kNotFound for an empty grid.
    qint64 clampedAnchor() const;
    void repaintBand();

    BCCollectionView &m_grid;
    IndexSet m_selectionIndexes;
    qint64 m_lastSelectionIndex = 0;
    std::optional<IndexSet> m_originalSelectionIndexes;
    qint64 m_mouseMarkingOriginIndex = kNotFound;
    qint64 m_mouseDraggingOriginIndex = kNotFound;
    QPointF m_mouseDownLocation;
    QPointF m_mouseDraggedLocation;
    bool m_firstDrag = false;
    bool m_isDragging = false;
    bool m_selectionNoticeHeld = false;
    bool m_itemMarkingWithRightMouseButton = false;
    /// The items the rubber band covered at the previous drag step.
    std::optional<IndexSet> m_previousBandIndexes;
    QString m_typeString;
    double m_lastPressedKeyTimeInterval = 0;
    QString m_accumulatedKeyStrokes;
    QTimer m_clearKeyStrokesTimer;
};
