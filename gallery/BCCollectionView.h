#pragma once

#include "gallery/BCCollectionViewLayoutOperation.h"
#include "gallery/IndexSet.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class BCCollectionViewDelegate;
class BCCollectionViewGroup;
class BCCollectionViewLayoutManager;
class QAbstractScrollArea;
class QMenu;

/// A grid of item widgets inside a scroll area, one per element of a content array, laid out in
/// rows that wrap at the visible width (layout mode 1) or in columns that grow to the right
/// (mode 0, a strip).
///
/// The grid keeps widgets only for the items inside the visible area plus a margin of
/// pre-rendered rows on each side; the others are hidden and kept on a stack for reuse. The
/// delegate supplies the item widgets and fills them. Layout positions come from the layout
/// manager, which computes them off the main thread. The grid is the scroll area's content
/// widget; it takes the keyboard focus itself, so the scroll area should not.
///
/// Selection, marks, mouse, keys and drops are handled as a photo strip needs: a click selects,
/// a drag moves the selection with the pointer, arrows and Page Up/Down, Home and End move it.
/// Indexes are signed; every operation ignores an index outside the content.
class BCCollectionView : public QWidget
{
    Q_OBJECT
public:
    using Groups = QList<QPointer<BCCollectionViewGroup>>;

    explicit BCCollectionView(QWidget *parent = nullptr);
    ~BCCollectionView() override;

    // Data ------------------------------------------------------------------------------------
    BCCollectionViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(BCCollectionViewDelegate *delegate) { m_delegate = delegate; }
    BCCollectionViewLayoutManager *layoutManager() const { return m_layoutManager.get(); }
    const QVariantList &contentArray() const { return m_contentArray; }
    qint64 itemCount() const { return m_contentArray.size(); }
    const Groups &groups() const { return m_groups; }
    QColor backgroundColor() const { return m_backgroundColor; }
    /// Redraws the grid; an invalid colour draws white.
    void setBackgroundColor(const QColor &color);
    qint64 numberOfPreRenderedRows() const { return m_numberOfPreRenderedRows; }
    void setNumberOfPreRenderedRows(qint64 rows) { m_numberOfPreRenderedRows = rows; }
    int viewLayoutConstraint() const { return m_viewLayoutConstraint; }
    void setViewLayoutConstraint(int mode) { m_viewLayoutConstraint = mode; }
    qint64 mouseMarkingOriginIndex() const { return m_mouseMarkingOriginIndex; }
    const IndexSet &selectionIndexes() const { return m_selectionIndexes; }
    qint64 lastSelectionIndex() const { return m_lastSelectionIndex; }
    std::optional<IndexSet> originalSelectionIndexes() const { return m_originalSelectionIndexes; }
    QString zoomValueObserverKey() const { return m_zoomValueObserverKey; }
    QString accumulatedKeyStrokes() const { return m_accumulatedKeyStrokes; }
    qint64 dragHoverIndex() const { return m_dragHoverIndex; }
    QPointF mouseDownLocation() const { return m_mouseDownLocation; }
    QPointF mouseDraggedLocation() const { return m_mouseDraggedLocation; }

    /// What a layout depends on, read now; the layout manager hands it to its worker.
    BCCollectionViewLayoutInput layoutInput() const;

    // Reloading -------------------------------------------------------------------------------
    /// Replaces the content and groups and lays the grid out again. With `emptyCaches` every
    /// item widget is dropped and the selection cleared; without it, the widgets on screen are
    /// bound again to the items now at their indexes. `completion` runs on the main thread once
    /// the layout is applied; without a delegate nothing happens, not even the completion.
    void reloadDataWithItems(const QVariantList &items, const Groups &groups, bool emptyCaches,
        std::function<void()> completion = {});
    void reloadDataWithItems(const QVariantList &items, bool emptyCaches)
    {
        reloadDataWithItems(items, {}, emptyCaches);
    }
    /// Fills the visible item widgets at these indexes again.
    void reloadDataForIndexes(const IndexSet &indexes);
    /// Lays the current content out again, keeping the item widgets.
    void softReloadDataWithCompletionBlock(std::function<void()> completion);
    void softReloadVisibleViewControllers();
    /// Fits the frame to the laid-out content (at least the visible size).
    virtual void resizeFrameToFitContents();

    // Geometry and item widgets ---------------------------------------------------------------
    QRectF rectOfItemAtIndex(qint64 index) const;
    qint64 maxNumberOfCellsPerColumn() const;
    IndexSet indexesOfItemsInRect(const QRectF &rect) const;
    IndexSet indexesOfItemContentRectsInRect(const QRectF &rect) const;
    IndexRange rangeOfVisibleItems() const;
    IndexRange rangeOfVisibleItemsWithOverflow() const;
    IndexSet indexesOfViewControllers() const;
    QList<QWidget *> visibleViewControllerArray() const;
    IndexSet indexesOfInvisibleViewControllers() const;
    IndexSet indexesOfMissingViewControllers() const;
    QWidget *viewControllerForItemAtIndex(qint64 index) const;
    const std::map<qint64, QWidget *> &visibleViewControllers() const { return m_visibleViewControllers; }
    const QList<QWidget *> &reusableViewControllers() const { return m_reusableViewControllers; }

    void removeViewControllerForItemAtIndex(qint64 index);
    void removeInvisibleViewControllers();
    QWidget *emptyViewControllerForInsertion();
    void addMissingViewControllerForItemAtIndex(qint64 index, const QRectF &frame);
    void addMissingViewControllersToView();
    void addMissingGroupHeaders();
    void moveViewControllersToProperPosition();

    /// The part of the grid inside its scroll area's viewport (the whole grid outside one).
    QRectF visibleRect() const;
    QAbstractScrollArea *enclosingScrollView() const;
    /// The visible part of the grid as the scroll area sees it: origin at the scroll position.
    QRectF clipBounds() const;
    /// Scrolls so that the viewport's top-left corner shows this grid point.
    void setClipBoundsOrigin(const QPointF &origin);
    /// Scrolls the least needed to show `rect`.
    void scrollRectToVisible(const QRectF &rect);
    /// Lets the enclosing scroll view lay itself out again (which refreshes its edge fades).
    void setEnclosingScrollViewNeedsLayout();

    void scrollViewDidScroll();
    void viewDidResize();

    void registerForZoomValueChangesInDefaultsForKey(const QString &key);
    void zoomValueDidChange();

    QSizeF cellSize() const;
    qint64 groupHeaderHeight() const;
    bool shouldDrawSelections() const;
    bool shouldDrawHover() const;
    bool shouldDrawSelectionRect() const;

    // Selection (BCCollectionViewSelection.cpp) ----------------------------------------------
    void selectItemAtIndex(qint64 index, bool inBulk = false);
    void selectItemsAtIndexes(const IndexSet &indexes);
    void deselectItemAtIndex(qint64 index, bool inBulk = false);
    void deselectItemsAtIndexes(const IndexSet &indexes);
    void deselectAllItems();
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

    /// The delegate's menu for the selection after the press was handled like a click.
    QMenu *menuForPress(const QPointF &position, const QPoint &globalPosition);

    // Mark requests; the editor's subclass forwards them to its delegate.
    virtual void delegateDidMarkItemAtIndex(qint64) { }
    virtual void delegateDidUnmarkItemAtIndex(qint64) { }
    virtual void delegateDidInvertMarkedItemAtIndex(qint64) { }
    virtual void delegateDidMarkItemAtIndexAsOriginalItemAtIndex(qint64, qint64) { }
    virtual void delegateTypeSelectWithString(const QString &) { }

    /// The coalesced selection notice: one per pass of the event loop.
    void delegateCollectionViewSelectionDidChange();

protected:
    /// One mouse press as the grid handles it.
    struct Press
    {
        QPointF position;
        QPoint globalPosition;
        Qt::KeyboardModifiers modifiers;
        bool rightButton = false;
        int clickCount = 1;
    };

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    virtual void mouseDown(const Press &press);
    virtual void mouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers);
    void regularMouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers);
    virtual void mouseUp();
    /// Handles a press with the right button: the editor's subclass asks for the menu.
    virtual void rightMouseDown(const Press &press) { mouseDown(press); }
    virtual void rightMouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
    {
        mouseDragged(position, modifiers);
    }
    virtual void rightMouseUp() { mouseUp(); }
    /// Scrolls along with a drag that leaves the visible area.
    void autoscroll(const QPointF &position);
    /// Type-select keys go to the delegate; true when the key was one.
    virtual bool handleTypeSelectKey(QKeyEvent *event);
    /// Runs the command bound to the key; false when the key has none.
    bool interpretKeyEvent(QKeyEvent *event);

    void drawItemSelectionForInRect(QPainter &painter, const QRectF &rect);
    QRectF bandRect() const;
    void updateDragHover(qint64 index);
    Qt::DropAction dragUpdated(QDropEvent *event);

    // Fields the editor's subclass also uses.
    qint64 m_mouseDraggingOriginIndex = kNotFound;
    bool m_itemMarkingWithRightMouseButton = false;
    QString m_typeString;
    double m_lastPressedKeyTimeInterval = 0;

private:
    void delegateUpdateSelectionForItemAtIndex(qint64 index);
    void delegateUpdateDeselectionForItemAtIndex(qint64 index);
    void delegateDidSelectItemAtIndex(qint64 index);
    void delegateDidDeselectItemAtIndex(qint64 index);
    void delegateViewControllerBecameInvisibleAtIndex(qint64 index);
    QVariant itemAtIndex(qint64 index) const;
    void postToMainThread(std::function<void()> work);
    void destroyLater(QWidget *widget);
    void observeGroups(const Groups &groups);
    void trackViewport();
    void magnify(double magnification);
    /// The anchor of keyboard movement, kept inside the content; kNotFound for an empty grid.
    qint64 clampedAnchor() const;

    BCCollectionViewDelegate *m_delegate = nullptr;
    std::unique_ptr<BCCollectionViewLayoutManager> m_layoutManager;
    QVariantList m_contentArray;
    Groups m_groups;
    QList<QWidget *> m_reusableViewControllers;
    std::map<qint64, QWidget *> m_visibleViewControllers;
    IndexSet m_selectionIndexes;
    std::map<qint64, QPointer<QWidget>> m_visibleGroupViewControllers;
    QColor m_backgroundColor;
    qint64 m_numberOfPreRenderedRows = 3;
    int m_viewLayoutConstraint = 1;
    QPointF m_mouseDownLocation;
    QPointF m_mouseDraggedLocation;
    QRectF m_previousFrameBounds;
    qint64 m_lastSelectionIndex = 0;
    std::optional<IndexSet> m_originalSelectionIndexes;
    qint64 m_dragHoverIndex = kNotFound;
    bool m_firstDrag = false;
    bool m_isDragging = false;
    bool m_selectionChangedDisabled = false;
    double m_lastPinchMagnification = 0;
    QString m_zoomValueObserverKey;
    QString m_accumulatedKeyStrokes;
    qint64 m_mouseMarkingOriginIndex = kNotFound;
    /// The items the rubber band covered at the previous drag step.
    std::optional<IndexSet> m_previousBandIndexes;
    QTimer m_selectionNoticeTimer;
    QTimer m_clearKeyStrokesTimer;
    QPointer<QWidget> m_trackedViewport;
    QSize m_trackedViewportSize;
};
