/*
 * A grid widget that shows one reusable item widget for each item near the visible area. A layout
 * manager places the items and reports each one through callbacks. Reloading hands over items and
 * groups, drops or refreshes the existing widgets, then enumerates layouts: visible items get a
 * widget moved or created, and the completion fits the frame to the content and adds group
 * headers. Scrolling, viewport resizes and moves recompute the visible range plus pre-rendered
 * rows. Widgets outside that range go back to a reuse pool, and missing ones are filled in. The
 * delegate supplies sizes, widgets and headers, and is told of each change.
 */
#include "gallery/BCCollectionView.h"

#include "controls/KVFadingScrollView.h"
#include "gallery/BCCollectionViewDelegate.h"
#include "gallery/BCCollectionViewGroup.h"
#include "gallery/BCCollectionViewLayoutManager.h"
#include "platform/UserDefaults.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

BCCollectionView::BCCollectionView(QWidget *parent)
    : QWidget(parent)
    , m_layoutManager(std::make_unique<BCCollectionViewLayoutManager>(this))
{
    // `paintEvent` fills the whole dirty area, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // A right press is a mouse press here; the owner opens the item menu itself.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAcceptDrops(false);
    m_selectionNoticeTimer.setSingleShot(true);
    // A zero-interval single-shot timer folds several selection changes in one event-loop pass
    // into a single delegate notice, since `start()` on a running timer only restarts it.
    m_selectionNoticeTimer.setInterval(0);
    connect(&m_selectionNoticeTimer, &QTimer::timeout, this, [this] {
        if (m_delegate)
            m_delegate->collectionViewSelectionDidChange(this);
    });
    // Hooks the enclosing viewport if there is one already; a later parent change calls this
    // again.
    trackViewport();
}

BCCollectionView::~BCCollectionView()
{
    // The layout worker must stop before anything it reads goes away.
    m_layoutManager.reset();
    // The filter is removed so the viewport, which may outlive this widget, stops calling it.
    if (m_trackedViewport)
        m_trackedViewport->removeEventFilter(this);
}

void BCCollectionView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    // Repaints with the new colour.
    update();
}

QVariant BCCollectionView::itemAtIndex(qint64 index) const
{
    // An out-of-range index gives an invalid QVariant instead of failing.
    if (index < 0 || index >= itemCount())
        return {};
    return m_contentArray.at(index);
}

void BCCollectionView::postToMainThread(std::function<void()> work)
{
    if (!work)
        return;
    // Queued, so the work runs on a later event-loop pass in this object's thread, after the
    // current call has returned; an empty function is dropped.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void BCCollectionView::destroyLater(QWidget *widget)
{
    if (!widget)
        return;
    // Hidden at once so it leaves the screen now, while its deletion waits for the event loop.
    widget->hide();
    widget->deleteLater();
}

BCCollectionViewLayoutInput BCCollectionView::layoutInput() const
{
    BCCollectionViewLayoutInput input;
    input.cellSize = cellSize();
    input.inset = m_delegate
        ? m_delegate->insetMarginForSelectingItemsInCollectionView(const_cast<BCCollectionView *>(this))
        : QSizeF();
    input.viewLayoutConstraint = m_viewLayoutConstraint;
    input.visibleRect = visibleRect();
    input.itemCount = itemCount();
    // Null groups are skipped, so the layout's group list can be shorter than `m_groups`.
    for (const auto &group : m_groups) {
        if (group)
            input.groups.push_back(
                {group->itemRange().location, group->itemRange().length, group->isCollapsed()});
    }
    if (m_delegate) {
        auto *self = const_cast<BCCollectionView *>(this);
        input.topOffset = qreal(m_delegate->topOffsetForItemsInCollectionView(self));
        // The header height is asked only when there are groups.
        if (!input.groups.empty())
            input.groupHeaderHeight = qreal(m_delegate->groupHeaderHeightForCollectionView(self));
    }
    return input;
}

// Reloading --------------------------------------------------------------------------------------

void BCCollectionView::observeGroups(const Groups &groups)
{
    // Old groups are disconnected before new ones are connected, so a group in both lists is not
    // connected twice.
    for (const auto &group : m_groups) {
        if (group)
            disconnect(group, nullptr, this, nullptr);
    }
    for (const auto &group : groups) {
        if (group) {
            // Collapsing or expanding a group relays out softly, then reruns the scroll handling
            // to add and drop widgets.
            connect(group, &BCCollectionViewGroup::collapsedChanged, this,
                [this] { softReloadDataWithCompletionBlock([this] { scrollViewDidScroll(); }); });
        }
    }
    m_groups = groups;
}

void BCCollectionView::reloadDataWithItems(
    const QVariantList &items, const Groups &groups, bool emptyCaches, std::function<void()> completion)
{
    // A full reload clears the selection before anything else is torn down.
    if (emptyCaches)
        deselectAllItems();
    // Any enumeration still running is cancelled before the items are replaced.
    m_layoutManager->cancelItemEnumerator();
    // Without a delegate nothing is replaced and the completion is never called.
    if (!m_delegate)
        return;
    observeGroups(groups);
    m_contentArray = items;

    // Group headers are always rebuilt, whether or not caches are emptied.
    for (auto &[index, header] : m_visibleGroupViewControllers)
        destroyLater(header);
    m_visibleGroupViewControllers.clear();

    if (emptyCaches) {
        // Every visible widget is hidden, reported invisible and deleted, and the pool is emptied
        // too, so new widgets come from the delegate afterwards.
        for (auto &[index, controller] : m_visibleViewControllers) {
            controller->hide();
            m_delegate->collectionViewViewControllerBecameInvisible(this, controller);
            destroyLater(controller);
        }
        for (QWidget *controller : std::as_const(m_reusableViewControllers))
            destroyLater(controller);
        m_reusableViewControllers.clear();
        m_visibleViewControllers.clear();
        m_selection.clear();
    } else {
        softReloadVisibleViewControllers();
    }

    const QSizeF cell = cellSize();
    // A cell larger than the widget is not laid out; the completion is still posted.
    if (cell.width() > width() || cell.height() > height()) {
        postToMainThread(std::move(completion));
        return;
    }
    // Remembered so the completion can tell whether fitting the frame changed what is visible.
    const QRectF remembered = visibleRect();
    m_layoutManager->enumerateItems(
        [this](const BCCollectionViewLayoutItem &layout) {
            const qint64 index = layout.itemIndex;
            const auto found = m_visibleViewControllers.find(index);
            // Known widgets are moved and refreshed; a new one is made only for an item whose
            // rectangle meets the visible rectangle, not for the overflow rows.
            if (found != m_visibleViewControllers.end()) {
                found->second->setGeometry(layout.itemRect.toRect());
                // An index past the new item count is moved but not refreshed.
                if (m_delegate && index < itemCount())
                    m_delegate->collectionViewWillShowViewController(
                        this, found->second, itemAtIndex(index), index);
            } else if (layout.itemRect.intersects(visibleRect())) {
                addMissingViewControllerForItemAtIndex(index, layout.itemRect);
            }
        },
        [this, remembered, completion = std::move(completion)]() mutable {
            resizeFrameToFitContents();
            addMissingGroupHeaders();
            postToMainThread(std::move(completion));
            // If fitting the frame changed the visible rectangle, `viewDidResize` relays out
            // softly once more.
            if (visibleRect() != remembered)
                viewDidResize();
        });
}

void BCCollectionView::softReloadVisibleViewControllers()
{
    // Indexes are collected and erased after the loop, because removing entries while the loop
    // walks the container can break the loop.
    std::vector<qint64> vanished;
    for (auto &[index, controller] : m_visibleViewControllers) {
        const bool selected = m_selection.selectionIndexes().contains(index);
        if (index < itemCount()) {
            if (m_delegate) {
                // A selected widget is shown as deselected before it is refreshed with its item.
                if (selected)
                    m_delegate->collectionViewUpdateViewControllerAsDeselected(
                        this, controller, itemAtIndex(index));
                m_delegate->collectionViewWillShowViewController(this, controller, itemAtIndex(index), index);
            }
            continue;
        }
        // Widgets past the new item count go to the pool; their deselection is reported with an
        // empty item, since the item is gone.
        if (m_delegate) {
            if (selected)
                m_delegate->collectionViewUpdateViewControllerAsDeselected(this, controller, QVariant());
            m_delegate->collectionViewViewControllerBecameInvisible(this, controller);
        }
        controller->hide();
        m_reusableViewControllers.append(controller);
        vanished.push_back(index);
    }
    for (qint64 index : vanished)
        m_visibleViewControllers.erase(index);
}

void BCCollectionView::softReloadDataWithCompletionBlock(std::function<void()> completion)
{
    const QSizeF cell = cellSize();
    const QRectF visible = visibleRect();
    // Measured against the visible rectangle, unlike the full reload; if a cell does not fit, the
    // completion is not called.
    if (cell.width() > visible.width() || cell.height() > visible.height())
        return;
    // The range is fixed before enumerating: items laid out outside it lose their widget, and
    // items inside get one moved or made.
    const IndexRange range = rangeOfVisibleItemsWithOverflow();
    m_layoutManager->enumerateItems(
        [this, range](const BCCollectionViewLayoutItem &layout) {
            const qint64 index = layout.itemIndex;
            const auto found = m_visibleViewControllers.find(index);
            if (!range.contains(index)) {
                if (found != m_visibleViewControllers.end())
                    removeViewControllerForItemAtIndex(index);
            } else if (found != m_visibleViewControllers.end()) {
                found->second->setGeometry(layout.itemRect.toRect());
            } else {
                addMissingViewControllerForItemAtIndex(index, layout.itemRect);
            }
        },
        [this, completion = std::move(completion)] {
            resizeFrameToFitContents();
            addMissingGroupHeaders();
            update();
            // Called directly here, unlike the queued completion of the full reload.
            if (completion)
                completion();
        });
}

void BCCollectionView::reloadDataForIndexes(const IndexSet &indexes)
{
    if (!m_delegate)
        return;
    for (auto &[index, controller] : m_visibleViewControllers) {
        // Only items that still exist and have a widget are refreshed.
        if (index < itemCount() && indexes.contains(index)) {
            controller->update();
            m_delegate->collectionViewWillShowViewController(this, controller, itemAtIndex(index), index);
        }
    }
}

void BCCollectionView::resizeFrameToFitContents()
{
    // Keeps the position and width and grows the height to the last layout's bottom, never below
    // the visible height.
    QRectF frame(pos(), visibleRect().size());
    frame.setWidth(width());
    const auto &layouts = m_layoutManager->itemLayouts();
    qreal height = visibleRect().height();
    if (!layouts.empty())
        height = std::max(height, layouts.back().itemRect.bottom());
    frame.setHeight(height);
    // Set only on a change, since a new geometry leads through `resizeEvent` to another relayout.
    if (frame.toRect() != geometry())
        setGeometry(frame.toRect());
}

// Geometry ---------------------------------------------------------------------------------------

QAbstractScrollArea *BCCollectionView::enclosingScrollView() const
{
    QWidget *viewport = parentWidget();
    if (!viewport)
        return nullptr;
    auto *area = qobject_cast<QAbstractScrollArea *>(viewport->parentWidget());
    // Counts as enclosed only when the parent is the scroll area's own viewport.
    return area && area->viewport() == viewport ? area : nullptr;
}

QRectF BCCollectionView::clipBounds() const
{
    if (enclosingScrollView())
        return QRectF(QPointF(-x(), -y()), QSizeF(parentWidget()->size()));
    return QRectF(QPointF(0, 0), QSizeF(size()));
}

QRectF BCCollectionView::visibleRect() const
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    if (!enclosingScrollView())
        return bounds;
    return bounds.intersected(clipBounds());
}

void BCCollectionView::setClipBoundsOrigin(const QPointF &origin)
{
    QAbstractScrollArea *area = enclosingScrollView();
    if (!area)
        return;
    // Scroll bar values are rounded to whole pixels.
    area->horizontalScrollBar()->setValue(qRound(origin.x()));
    area->verticalScrollBar()->setValue(qRound(origin.y()));
}

void BCCollectionView::scrollRectToVisible(const QRectF &rect)
{
    const QRectF clip = clipBounds();
    QPointF origin = clip.topLeft();
    // Moves only as far as needed along each axis; the left and top edges win when the rect is
    // larger than the clip. Example: clip y 300..700 and rect y 650..760 give origin y 760 - 400 =
    // 360.
    if (rect.left() < clip.left())
        origin.setX(rect.left());
    else if (rect.right() > clip.right())
        origin.setX(rect.right() - clip.width());
    if (rect.top() < clip.top())
        origin.setY(rect.top());
    else if (rect.bottom() > clip.bottom())
        origin.setY(rect.bottom() - clip.height());
    // The scroll bars are left alone when the rect already shows.
    if (origin != clip.topLeft())
        setClipBoundsOrigin(origin);
}

void BCCollectionView::setEnclosingScrollViewNeedsLayout()
{
    // Only a `KVFadingScrollView` is asked to relayout; other scroll areas are left as they are.
    if (auto *fading = qobject_cast<KVFadingScrollView *>(enclosingScrollView()))
        fading->setNeedsLayout();
}

QRectF BCCollectionView::rectOfItemAtIndex(qint64 index) const
{
    // Checks the manager, which the destructor resets early.
    return m_layoutManager ? m_layoutManager->rectOfItemAtIndex(index) : QRectF();
}

qint64 BCCollectionView::maxNumberOfCellsPerColumn() const
{
    return m_layoutManager->maximumNumberOfItemsPerColumn();
}

IndexSet BCCollectionView::indexesOfItemsInRect(const QRectF &rect) const
{
    IndexSet indexes;
    for (const auto &layout : m_layoutManager->itemLayouts()) {
        if (layout.itemRect.intersects(rect))
            indexes.add(layout.itemIndex);
    }
    return indexes;
}

IndexSet BCCollectionView::indexesOfItemContentRectsInRect(const QRectF &rect) const
{
    return indexesOfItemsInRect(rect);
}

IndexRange BCCollectionView::rangeOfVisibleItems() const
{
    const IndexSet visible = indexesOfItemsInRect(visibleRect());
    if (visible.isEmpty())
        return {};
    // Spans the lowest to the highest intersecting index, counting any gaps between them. Example:
    // visible indexes 4 to 11 give location 4 and length 8.
    return {visible.firstIndex(), visible.lastIndex() - visible.firstIndex() + 1};
}

IndexRange BCCollectionView::rangeOfVisibleItemsWithOverflow() const
{
    const IndexRange visible = rangeOfVisibleItems();
    // Widens the visible range by whole rows on each side, kept within 0..itemCount. Example: 5
    // per row, 2 pre-rendered rows and visible 20..34 give 10..44.
    const qint64 overflow = m_layoutManager->maximumNumberOfItemsPerRow() * m_numberOfPreRenderedRows;
    const qint64 location = std::max<qint64>(0, visible.location - overflow);
    const qint64 end = std::min<qint64>(itemCount(), visible.end() + overflow);
    // The length is never negative, even with no items.
    return {location, std::max<qint64>(0, end - location)};
}

IndexSet BCCollectionView::indexesOfViewControllers() const
{
    IndexSet indexes;
    for (const auto &[index, controller] : m_visibleViewControllers)
        indexes.add(index);
    return indexes;
}

QList<QWidget *> BCCollectionView::visibleViewControllerArray() const
{
    QList<QWidget *> controllers;
    for (const auto &[index, controller] : m_visibleViewControllers)
        controllers.append(controller);
    return controllers;
}

IndexSet BCCollectionView::indexesOfInvisibleViewControllers() const
{
    const IndexRange range = rangeOfVisibleItemsWithOverflow();
    IndexSet indexes;
    for (const auto &[index, controller] : m_visibleViewControllers) {
        if (!range.contains(index))
            indexes.add(index);
    }
    return indexes;
}

IndexSet BCCollectionView::indexesOfMissingViewControllers() const
{
    const IndexRange range = rangeOfVisibleItemsWithOverflow();
    IndexSet indexes;
    // Every index in the range is checked.
    for (qint64 index = range.location; index < range.end(); ++index) {
        if (!m_visibleViewControllers.count(index))
            indexes.add(index);
    }
    return indexes;
}

QWidget *BCCollectionView::viewControllerForItemAtIndex(qint64 index) const
{
    const auto found = m_visibleViewControllers.find(index);
    return found == m_visibleViewControllers.end() ? nullptr : found->second;
}

// Item widget reuse ------------------------------------------------------------------------------

void BCCollectionView::removeViewControllerForItemAtIndex(qint64 index)
{
    // The widget at `mouseMarkingOriginIndex` is never recycled here.
    if (index == m_selection.mouseMarkingOriginIndex())
        return;
    const auto found = m_visibleViewControllers.find(index);
    if (found == m_visibleViewControllers.end())
        return;
    QWidget *controller = found->second;
    controller->hide();
    if (m_delegate) {
        // Deselected, then reported invisible, then pooled.
        m_delegate->collectionViewUpdateViewControllerAsDeselected(this, controller, itemAtIndex(index));
        m_delegate->collectionViewViewControllerBecameInvisible(this, controller);
    }
    m_reusableViewControllers.append(controller);
    m_visibleViewControllers.erase(found);
}

void BCCollectionView::removeInvisibleViewControllers()
{
    for (qint64 index : indexesOfInvisibleViewControllers())
        removeViewControllerForItemAtIndex(index);
}

QWidget *BCCollectionView::emptyViewControllerForInsertion()
{
    // Reuses the most recently pooled widget; only an empty pool asks the delegate for a new one,
    // which is hidden and reparented into the view.
    if (!m_reusableViewControllers.isEmpty())
        return m_reusableViewControllers.takeLast();
    QWidget *controller = m_delegate ? m_delegate->reusableViewControllerForCollectionView(this) : nullptr;
    if (controller) {
        controller->hide();
        controller->setParent(this);
    }
    return controller;
}

void BCCollectionView::addMissingViewControllerForItemAtIndex(qint64 index, const QRectF &frame)
{
    // Out-of-range indexes get no widget.
    if (index < 0 || index >= itemCount())
        return;
    QWidget *controller = emptyViewControllerForInsertion();
    if (!controller)
        return;
    // Registered before the delegate is told, so `viewControllerForItemAtIndex` finds the widget
    // during the callbacks.
    m_visibleViewControllers[index] = controller;
    controller->setGeometry(frame.toRect());
    if (m_delegate)
        m_delegate->collectionViewWillShowViewController(this, controller, itemAtIndex(index), index);
    controller->show();
    // A recycled widget is given its selection again if its new item is selected.
    if (m_selection.selectionIndexes().contains(index))
        delegateUpdateSelectionForItemAtIndex(index);
}

void BCCollectionView::addMissingViewControllersToView()
{
    // The items on screen first, so that whatever their owner fills in for them comes first too.
    const IndexRange visible = rangeOfVisibleItems();
    const IndexSet missing = indexesOfMissingViewControllers();
    // Two passes over the same missing set: on-screen indexes first, then the overflow ones.
    for (const bool onScreen : {true, false}) {
        for (qint64 index : missing) {
            if (visible.contains(index) != onScreen)
                continue;
            // An item the running layout has not reached yet gets its widget when it is laid out.
            const QRectF rect = m_layoutManager->rectOfItemAtIndex(index);
            if (!rect.isNull())
                addMissingViewControllerForItemAtIndex(index, rect);
        }
    }
    addMissingGroupHeaders();
}

void BCCollectionView::moveViewControllersToProperPosition()
{
    for (auto &[index, controller] : m_visibleViewControllers) {
        const QRectF rect = m_layoutManager->rectOfItemAtIndex(index);
        // Widgets of items without a laid-out rect keep their place.
        if (!rect.isNull())
            controller->setGeometry(rect.toRect());
    }
}

void BCCollectionView::addMissingGroupHeaders()
{
    if (m_groups.isEmpty() || !m_delegate)
        return;
    const QRectF visible = visibleRect();
    const qreal headerHeight = qreal(groupHeaderHeight());
    for (qint64 g = 0; g < m_groups.size(); ++g) {
        BCCollectionViewGroup *group = m_groups.at(g);
        if (!group)
            continue;
        // A group's header sits just above its first item; the first group, when expanded, is
        // lifted further by the top offset. Example: first item top 120, header 30 and offset 10
        // give y 80.
        qreal y = m_layoutManager->rectOfItemAtIndex(group->itemRange().location).top() - headerHeight;
        if (g == 0 && !group->isCollapsed())
            y -= qreal(m_delegate->topOffsetForItemsInCollectionView(this));
        const QRectF area(0, y, visible.width(), headerHeight);
        const auto found = m_visibleGroupViewControllers.find(g);
        const bool hasHeader = found != m_visibleGroupViewControllers.end() && found->second;
        // A header is asked of the delegate only when its band meets the visible area and none is
        // held; a band that leaves the area loses its header.
        if (area.intersects(visible) && !hasHeader) {
            if (QWidget *header = m_delegate->collectionViewHeaderForGroup(this, group)) {
                header->setParent(this);
                header->show();
                m_visibleGroupViewControllers[g] = header;
            }
        } else if (!area.intersects(visible) && found != m_visibleGroupViewControllers.end()) {
            destroyLater(found->second);
            m_visibleGroupViewControllers.erase(found);
        }
    }
}

// Scrolling and resizing ---------------------------------------------------------------------------

void BCCollectionView::scrollViewDidScroll()
{
    // Widgets are dropped first, so the additions can reuse them from the pool.
    if (!indexesOfInvisibleViewControllers().isEmpty())
        removeInvisibleViewControllers();
    if (!indexesOfMissingViewControllers().isEmpty())
        addMissingViewControllersToView();
    addMissingGroupHeaders();
    const QRectF visible = visibleRect();
    if (m_delegate)
        m_delegate->collectionViewDidScroll(this, visible.y() > m_previousFrameBounds.y() ? 1 : 0);
    m_previousFrameBounds = visible;
    setEnclosingScrollViewNeedsLayout();
}

void BCCollectionView::viewDidResize()
{
    // With no items there is nothing to relayout.
    if (itemCount() == 0)
        return;
    softReloadDataWithCompletionBlock([this] {
        // After the relayout, an empty selection gets item 0 selected.
        if (m_selection.selectionIndexes().isEmpty())
            selectItemAtIndex(0);
    });
}

void BCCollectionView::trackViewport()
{
    QAbstractScrollArea *area = enclosingScrollView();
    QWidget *viewport = area ? area->viewport() : nullptr;
    // The same viewport, or still none, needs nothing.
    if (viewport == m_trackedViewport)
        return;
    if (m_trackedViewport)
        m_trackedViewport->removeEventFilter(this);
    m_trackedViewport = viewport;
    if (viewport) {
        // Recorded now so the first resize event can compute a width change.
        m_trackedViewportSize = viewport->size();
        viewport->installEventFilter(this);
    }
}

bool BCCollectionView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_trackedViewport && event->type() == QEvent::Resize) {
        // The grid follows its viewport's size changes, as a view that resizes with its clip
        // view does; the frame fitting then sets the width the content needs.
        const QSize newSize = static_cast<QResizeEvent *>(event)->size();
        const int widthChange = newSize.width() - m_trackedViewportSize.width();
        m_trackedViewportSize = newSize;
        // The width follows the change but never falls below the viewport's; the height always
        // matches it. Example: viewport 900 to 700 with the grid at 1000 gives 800.
        const QSize wanted(std::max(newSize.width(), width() + widthChange), newSize.height());
        if (wanted != size())
            resize(wanted);
        scrollViewDidScroll();
    }
    // Not consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void BCCollectionView::changeEvent(QEvent *event)
{
    // A new parent may mean a new viewport to follow.
    if (event->type() == QEvent::ParentChange)
        trackViewport();
    QWidget::changeEvent(event);
}

void BCCollectionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Every size change relays out.
    viewDidResize();
}

void BCCollectionView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Inside a scroll area a move is a scroll.
    if (enclosingScrollView())
        scrollViewDidScroll();
}

// Zoom -------------------------------------------------------------------------------------------

void BCCollectionView::registerForZoomValueChangesInDefaultsForKey(const QString &key)
{
    m_zoomValueObserverKey = key;
}

void BCCollectionView::zoomValueDidChange()
{
    softReloadDataWithCompletionBlock([this] {
        if (m_delegate)
            m_delegate->collectionViewDidZoom(this);
    });
}

void BCCollectionView::magnify(double magnification)
{
    // Needs both a defaults key and a delegate.
    if (m_zoomValueObserverKey.isEmpty() || !m_delegate)
        return;
    auto &defaults = platform::UserDefaults::standard();
    const double value = double(defaults.integerForKey(m_zoomValueObserverKey));
    const IndexRange range = m_delegate->validScalingRangeForCollectionView(this);
    // The stored value is scaled by 1 + magnification and kept within the delegate's range.
    // Example: value 100, magnification 0.1 and a range from 50 of length 200 give 110.
    const double zoomed =
        std::max(double(range.location), std::min((1 + magnification) * value, double(range.end())));
    // Truncated toward zero when stored.
    defaults.setInteger(m_zoomValueObserverKey, qint64(zoomed));
    zoomValueDidChange();
    m_lastPinchMagnification = magnification;
}

bool BCCollectionView::event(QEvent *event)
{
    // Other events, and gestures when no zoom key is set, go to `QWidget`.
    if (event->type() == QEvent::NativeGesture && !m_zoomValueObserverKey.isEmpty()) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            magnify(gesture->value());
            return true;
        }
        if (gesture->gestureType() == Qt::EndNativeGesture) {
            m_lastPinchMagnification = 0;
            // The end of a pinch resets the last magnification and is consumed.
            return true;
        }
    }
    return QWidget::event(event);
}

// Delegate helpers -------------------------------------------------------------------------------

QSizeF BCCollectionView::cellSize() const
{
    // The delegate takes a non-const view, hence the cast.
    return m_delegate ? m_delegate->cellSizeForCollectionView(const_cast<BCCollectionView *>(this))
                      : QSizeF();
}

qint64 BCCollectionView::groupHeaderHeight() const
{
    return m_delegate ? m_delegate->groupHeaderHeightForCollectionView(const_cast<BCCollectionView *>(this))
                      : 0;
}

bool BCCollectionView::shouldDrawSelections() const
{
    // Without a delegate every drawing option defaults to on.
    return !m_delegate
        || m_delegate->collectionViewShouldDrawSelections(const_cast<BCCollectionView *>(this));
}

bool BCCollectionView::shouldDrawHover() const
{
    return !m_delegate || m_delegate->collectionViewShouldDrawHover(const_cast<BCCollectionView *>(this));
}

bool BCCollectionView::shouldDrawSelectionRect() const
{
    return !m_delegate
        || m_delegate->collectionViewShouldDrawSelectionRect(const_cast<BCCollectionView *>(this));
}

void BCCollectionView::delegateUpdateSelectionForItemAtIndex(qint64 index)
{
    if (m_delegate)
        m_delegate->collectionViewUpdateViewControllerAsSelected(
            this, viewControllerForItemAtIndex(index), itemAtIndex(index));
}

void BCCollectionView::delegateUpdateDeselectionForItemAtIndex(qint64 index)
{
    if (m_delegate)
        m_delegate->collectionViewUpdateViewControllerAsDeselected(
            this, viewControllerForItemAtIndex(index), itemAtIndex(index));
}

void BCCollectionView::delegateDidSelectItemAtIndex(qint64 index)
{
    if (m_delegate)
        m_delegate->collectionViewDidSelectItem(
            this, itemAtIndex(index), viewControllerForItemAtIndex(index));
}

void BCCollectionView::delegateDidDeselectItemAtIndex(qint64 index)
{
    if (m_delegate)
        m_delegate->collectionViewDidDeselectItem(
            this, itemAtIndex(index), viewControllerForItemAtIndex(index));
    // Each deselection also schedules the folded selection-change notice.
    delegateCollectionViewSelectionDidChange();
}

void BCCollectionView::delegateViewControllerBecameInvisibleAtIndex(qint64 index)
{
    if (m_delegate)
        m_delegate->collectionViewViewControllerBecameInvisible(this, viewControllerForItemAtIndex(index));
}

void BCCollectionView::delegateCollectionViewSelectionDidChange()
{
    // A held notice, or no delegate, drops the notice instead of queuing it.
    if (m_selection.isSelectionNoticeHeld() || !m_delegate)
        return;
    m_selectionNoticeTimer.start();
}

// Drawing ----------------------------------------------------------------------------------------

void BCCollectionView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    // An invalid background falls back to white.
    painter.fillRect(dirty, m_backgroundColor.isValid() ? m_backgroundColor : QColor(Qt::white));

    const QRectF band = bandRect();
    if (shouldDrawSelectionRect() && !band.isEmpty()) {
        painter.setPen(QPen(QColor(Qt::gray), 1));
        painter.setBrush(Qt::NoBrush);
        // Inset by half a pixel so the one-pixel pen lands on whole pixels inside the band.
        painter.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (!m_selection.selectionIndexes().isEmpty() && shouldDrawSelections()) {
        for (const auto &[index, controller] : m_visibleViewControllers) {
            // Only items with a widget get a frame; child widgets paint after this parent, over
            // the frame's inner part.
            if (m_selection.selectionIndexes().contains(index))
                drawItemSelectionForInRect(painter, controller->geometry());
        }
    }
    // The drag-hover item gets the same frame, even when it is not selected.
    if (m_dragHoverIndex != kNotFound && shouldDrawHover()) {
        if (QWidget *controller = viewControllerForItemAtIndex(m_dragHoverIndex))
            drawItemSelectionForInRect(painter, controller->geometry());
    }
}

void BCCollectionView::drawItemSelectionForInRect(QPainter &painter, const QRectF &rect)
{
    // One pixel wider on the left and right and one pixel shorter at the top and bottom before the
    // two-pixel rounded frame is drawn.
    const QRectF frame = rect.adjusted(-1, 1, 1, -1);
    if (frame.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 154, 251), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 1, 1);
    painter.restore();
}

QRectF BCCollectionView::bandRect() const
{
    const QPointF a = m_selection.mouseDownLocation(), b = m_selection.mouseDraggedLocation();
    // Built from the smaller coordinates and absolute differences, so dragging up or left still
    // gives a positive size; equal points give an empty rect, which `paintEvent` skips.
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QSizeF(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}
