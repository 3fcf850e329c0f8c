/*
 * Extends the grid with a delegate of its own type and forwards the mark, unmark, invert,
 * original-item and type-select notices to it, together with the content item and its view
 * controller, only for indexes inside the content. It also grows its frame to fit the laid-out
 * items, scrolls horizontally with the wheel when the layout constraint is not 1, and holds the
 * right-button menu back behind a 500 ms timer that a drag or an early release cancels.
 */
#include "gallery/BCCollectionViewTCX.h"

#include "gallery/BCCollectionViewDelegate.h"
#include "gallery/BCCollectionViewLayoutManager.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

BCCollectionViewTCX::BCCollectionViewTCX(QWidget *parent)
    : BCCollectionView(parent)
{
    // Fires once per right press, so the menu appears only while the button is still held after
    // 500 ms.
    m_timerPopupMenu.setSingleShot(true);
    m_timerPopupMenu.setInterval(500);
    connect(&m_timerPopupMenu, &QTimer::timeout, this, &BCCollectionViewTCX::popupMenuTimer);
}

BCCollectionViewTCXDelegate *BCCollectionViewTCX::tcxDelegate() const
{
    // Null when there is no delegate or it is not of the TCX type; every notice below then does
    // nothing.
    return dynamic_cast<BCCollectionViewTCXDelegate *>(delegate());
}

QRectF BCCollectionViewTCX::rectForViewControllerAtIndex(qint64 index) const
{
    return layoutManager() ? layoutManager()->rectOfItemAtIndex(index) : QRectF();
}

void BCCollectionViewTCX::delegateDidMarkItemAtIndexAsOriginalItemAtIndex(qint64 index, qint64 originalIndex)
{
    if (auto *tcx = tcxDelegate(); tcx && index >= 0 && index < itemCount()) {
        // An original index outside the content is passed as an empty QVariant instead of stopping
        // the notice.
        const QVariant original =
            originalIndex >= 0 && originalIndex < itemCount() ? contentArray().at(originalIndex) : QVariant();
        tcx->collectionViewDidMarkedItemAsOriginalItem(
            this, contentArray().at(index), index, original, viewControllerForItemAtIndex(index));
    }
}

void BCCollectionViewTCX::delegateDidMarkItemAtIndex(qint64 index)
{
    if (auto *tcx = tcxDelegate(); tcx && index >= 0 && index < itemCount())
        tcx->collectionViewDidMarkedItem(
            this, contentArray().at(index), index, viewControllerForItemAtIndex(index));
}

void BCCollectionViewTCX::delegateDidUnmarkItemAtIndex(qint64 index)
{
    if (auto *tcx = tcxDelegate(); tcx && index >= 0 && index < itemCount())
        tcx->collectionViewDidUnmarkItem(
            this, contentArray().at(index), index, viewControllerForItemAtIndex(index));
}

void BCCollectionViewTCX::delegateDidInvertMarkedItemAtIndex(qint64 index)
{
    if (auto *tcx = tcxDelegate(); tcx && index >= 0 && index < itemCount())
        tcx->collectionViewDidInvertMarkedItem(
            this, contentArray().at(index), index, viewControllerForItemAtIndex(index));
}

void BCCollectionViewTCX::delegateTypeSelectWithString(const QString &string)
{
    if (auto *tcx = tcxDelegate())
        tcx->collectionViewTypeSelectWithString(this, string);
}

void BCCollectionViewTCX::resizeFrameToFitContents()
{
    // Starts from the current position and visible size, so with no laid-out items the frame just
    // follows the visible rect.
    const QRectF visible = visibleRect();
    QRectF frame(pos(), visible.size());
    const auto &layouts = layoutManager()->itemLayouts();
    if (!layouts.empty()) {
        const QRectF last = layouts.back().itemRect;
        QAbstractScrollArea *area = enclosingScrollView();
        // Constraint 1 grows the height to the last item's bottom; otherwise the width grows to
        // its right edge plus 2. Either way it is never smaller than the scroll area minus a
        // visible scrollbar, or than the visible rect.
        if (viewLayoutConstraint() == 1) {
            const qreal areaHeight = area ? area->height()
                    - (area->verticalScrollBar()->isVisible() ? area->verticalScrollBar()->height() : 0)
                                          : 0;
            frame.setHeight(std::max(areaHeight, std::max(last.bottom(), visible.height())));
        } else {
            const qreal areaWidth = area ? area->width()
                    - (area->horizontalScrollBar()->isVisible() ? area->horizontalScrollBar()->width() : 0)
                                         : 0;
            frame.setWidth(std::max(areaWidth, std::max(last.right() + 2, visible.width())));
        }
    }
    const QRect rect = frame.toAlignedRect();
    if (rect != geometry())
        setGeometry(rect);
}

qreal BCCollectionViewTCX::horizontalScrollDistance(const QPoint &angleDelta, const QPoint &pixelDelta)
{
    // The larger axis wins, so a plain vertical wheel also scrolls the horizontal grid; a tie
    // picks x.
    auto dominant = [](const QPoint &delta) {
        return std::abs(delta.y()) > std::abs(delta.x()) ? delta.y() : delta.x();
    };
    if (!pixelDelta.isNull())
        return qreal(dominant(pixelDelta));
    const int delta = dominant(angleDelta);
    // Angle deltas count 120 per notch: a delta of 120 gives linesPerWheelNotch * lineScroll
    // pixels, and -240 gives twice that in the other direction.
    return qreal(delta) / 120.0 * linesPerWheelNotch * lineScroll;
}

void BCCollectionViewTCX::wheelEvent(QWheelEvent *event)
{
    if (viewLayoutConstraint() == 1) {
        BCCollectionView::wheelEvent(event);
        return;
    }
    QAbstractScrollArea *area = enclosingScrollView();
    if (!area) {
        event->ignore();
        return;
    }
    const qreal distance = horizontalScrollDistance(event->angleDelta(), event->pixelDelta());
    QScrollBar *bar = area->horizontalScrollBar();
    bar->setValue(bar->value() - qRound(distance));
    event->accept();
}

void BCCollectionViewTCX::rightMouseDown(const Press &press)
{
    mouseDown(press);
    // Only a right press that marks like a left one arms the menu; m_popupPress keeps its global
    // position for later.
    if (itemMarkingWithRightMouseButton()) {
        m_popupPress = press;
        m_timerPopupMenu.start();
    }
}

void BCCollectionViewTCX::rightMouseDragged(const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    m_timerPopupMenu.stop();
    mouseDragged(position, modifiers);
}

void BCCollectionViewTCX::rightMouseUp()
{
    // A release before the timer fires cancels the menu and returns without calling mouseUp.
    if (m_timerPopupMenu.isActive()) {
        m_timerPopupMenu.stop();
        return;
    }
    mouseUp();
}

void BCCollectionViewTCX::popupMenuTimer()
{
    // The item is found where the press went down, not where the mouse is now; -1 tells the
    // delegate the menu is for empty space.
    const qint64 index = layoutManager()->indexOfItemContentRectAtPoint(mouseDownLocation());
    const bool isItem = index != kNotFound && index < itemCount();
    // The menu ends the press: nothing stays pinned or dragging once it has closed.
    mouseUp();
    if (auto *tcx = tcxDelegate()) {
        tcx->collectionViewShowMenuForItemAtIndex(this, isItem ? index : -1, m_popupPress.globalPosition,
            isItem ? viewControllerForItemAtIndex(index) : nullptr);
    }
}
