#pragma once

#include "gallery/BCCollectionViewLayoutOperation.h"
#include "gallery/BCCollectionViewSelection.h"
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
/// Selection, marks, mouse and keys are handled by the grid's selection object (`selection()`) as
/// a photo strip needs: a click selects, a drag moves the selection with the pointer, arrows and
/// Page Up/Down, Home and End move it. Drops are answered by the grid. Indexes are signed; every
/// operation ignores an index outside the content.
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
    QString zoomValueObserverKey() const { return m_zoomValueObserverKey; }
    qint64 dragHoverIndex() const { return m_dragHoverIndex; }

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
    QWidget *viewControllerForItemAtIndex(qint64 index) const;
    const std::map<qint64, QWidget *> &visibleViewControllers() const { return m_visibleViewControllers; }
    const QList<QWidget *> &reusableViewControllers() const { return m_reusableViewControllers; }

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

    // Selection -------------------------------------------------------------------------------
    BCCollectionViewSelection &selection() { return m_selection; }
    const BCCollectionViewSelection &selection() const { return m_selection; }
    const IndexSet &selectionIndexes() const { return m_selection.selectionIndexes(); }
    qint64 mouseMarkingOriginIndex() const { return m_selection.mouseMarkingOriginIndex(); }
    QPointF mouseDownLocation() const { return m_selection.mouseDownLocation(); }
    void selectItemAtIndex(qint64 index) { m_selection.selectItemAtIndex(index); }
    void deselectItemAtIndex(qint64 index) { m_selection.deselectItemAtIndex(index); }
    void deselectAllItems() { m_selection.deselectAllItems(); }
    void simpleSelectItemAtIndex(qint64 index) { m_selection.simpleSelectItemAtIndex(index); }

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
    using Press = BCCollectionViewPress;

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

    void mouseDown(const Press &press) { m_selection.mouseDown(press); }
    void mouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
    {
        m_selection.mouseDragged(position, modifiers);
    }
    void mouseUp() { m_selection.mouseUp(); }
    /// Handles a press with the right button: the editor's subclass asks for the menu.
    virtual void rightMouseDown(const Press &press) { mouseDown(press); }
    virtual void rightMouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
    {
        mouseDragged(position, modifiers);
    }
    virtual void rightMouseUp() { mouseUp(); }
    /// Scrolls along with a drag that leaves the visible area.
    void autoscroll(const QPointF &position);

    void drawItemSelectionForInRect(QPainter &painter, const QRectF &rect);
    QRectF bandRect() const;
    void updateDragHover(qint64 index);
    Qt::DropAction dragUpdated(QDropEvent *event);

private:
    // The selection calls the delegate notices and repaints through the grid.
    friend class BCCollectionViewSelection;

    // Reloading: item widgets leave for the reuse stack when their items scroll out of the
    // visible range plus its margin, and come back from it (last in, first out) for new ones.
    IndexSet indexesOfInvisibleViewControllers() const;
    IndexSet indexesOfMissingViewControllers() const;
    void removeViewControllerForItemAtIndex(qint64 index);
    void removeInvisibleViewControllers();
    QWidget *emptyViewControllerForInsertion();
    void addMissingViewControllerForItemAtIndex(qint64 index, const QRectF &frame);
    void addMissingViewControllersToView();
    void addMissingGroupHeaders();
    void moveViewControllersToProperPosition();

    void delegateUpdateSelectionForItemAtIndex(qint64 index);
    void delegateUpdateDeselectionForItemAtIndex(qint64 index);
    void delegateDidSelectItemAtIndex(qint64 index);
    void delegateDidDeselectItemAtIndex(qint64 index);
    void delegateViewControllerBecameInvisibleAtIndex(qint64 index);
    QVariant itemAtIndex(qint64 index) const;
    /// A press or double press of a mouse button, as the grid handles it.
    void pressed(QMouseEvent *event, int clickCount);
    void postToMainThread(std::function<void()> work);
    void destroyLater(QWidget *widget);
    void observeGroups(const Groups &groups);
    void trackViewport();
    void magnify(double magnification);

    BCCollectionViewDelegate *m_delegate = nullptr;
    std::unique_ptr<BCCollectionViewLayoutManager> m_layoutManager;
    QVariantList m_contentArray;
    Groups m_groups;
    QList<QWidget *> m_reusableViewControllers;
    std::map<qint64, QWidget *> m_visibleViewControllers;
    std::map<qint64, QPointer<QWidget>> m_visibleGroupViewControllers;
    QColor m_backgroundColor;
    qint64 m_numberOfPreRenderedRows = 3;
    int m_viewLayoutConstraint = 1;
    QRectF m_previousFrameBounds;
    qint64 m_dragHoverIndex = kNotFound;
    double m_lastPinchMagnification = 0;
    QString m_zoomValueObserverKey;
    QTimer m_selectionNoticeTimer;
    QPointer<QWidget> m_trackedViewport;
    QSize m_trackedViewportSize;
    BCCollectionViewSelection m_selection {*this};
};
