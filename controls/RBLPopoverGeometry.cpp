/*
 * Works out a popover's geometry in a y-up space: how big its background is for its content, where
 * the content sits inside it, which side of the anchor it opens on, and the outline it is painted
 * with. `place` picks the edge by building frames with `popoverFrame` and walking the sides with
 * `nextEdge`. `popoverPath` starts from the background frame, uses
 * `contentViewFrameForBackgroundFrame` and `arrowEdgeForPopoverEdge` to find the body and the
 * arrow's side, and uses `arrowBase` to position the arrow. No state is shared, so the functions
 * can be called in any order.
 */
#include "controls/RBLPopoverGeometry.h"

#include <QtMath>

#include <cmath>

namespace RBLPopoverGeometry {

QSizeF sizeForBackgroundViewWithContentSize(QSizeF content, unsigned popoverEdge, QSizeF arrowSize)
{
    // Only the axis across the arrow grows by its depth, the height of `arrowSize`, plus the
    // 1-point border on each side. For content 200x100 and an arrow 30 wide and 15 deep, minY
    // gives 202x117 and minX gives 217x102.
    if (popoverEdge == minX || popoverEdge == maxX)
        return QSizeF(content.width() + arrowSize.height() + 2, content.height() + 2);
    return QSizeF(content.width() + 2, content.height() + arrowSize.height() + 2);
}

QRectF contentViewFrameForBackgroundFrame(QRectF frame, unsigned popoverEdge, QSizeF arrowSize)
{
    // Takes off the 1-point border first, then the arrow's depth on the arrow's side, which is
    // opposite the popover edge. For frame (0,0,217,102) on minX this gives (1,1,200,100), with
    // the depth cut from the right. On maxX, setX moves the left side by 15 while the right side
    // stays put.
    QRectF content = frame.adjusted(1, 1, -1, -1);
    const qreal depth = arrowSize.height();
    switch (popoverEdge) {
    case minX:
        content.setWidth(content.width() - depth);
        break;
    case minY:
        content.setHeight(content.height() - depth);
        break;
    case maxX:
        content.setX(content.x() + depth);
        break;
    case maxY:
        content.setY(content.y() + depth);
        break;
    default:
        break;
    }
    return content;
}

Edge arrowEdgeForPopoverEdge(unsigned popoverEdge)
{
    switch (popoverEdge) {
    case minX:
        return maxX;
    case minY:
        return maxY;
    case maxX:
        return minX;
    case maxY:
        return minY;
    default:
        return minY;
    }
}

QRectF popoverFrame(QRectF anchor, QSizeF content, unsigned edge, QPointF anchorPoint, QSizeF arrowSize)
{
    const QSizeF size = sizeForBackgroundViewWithContentSize(content, edge, arrowSize);
    // The content, not the whole background, is slid along the anchor. `anchorPoint` 0.5 centres
    // it, and floor keeps it on whole points. For anchor (100,50,20,10) and content 200 wide, this
    // gives 100 + floor(-180 * 0.5) = 10.
    const qreal alongY = anchor.y() + std::floor((anchor.height() - content.height()) * anchorPoint.y());
    const qreal alongX = anchor.x() + std::floor((anchor.width() - content.width()) * anchorPoint.x());
    switch (edge) {
    case minX:
        // Each case puts the background flush against the chosen side of the anchor. On minY with
        // a 117-high background, the frame starts at 50 - 117 = -67, which is below the anchor in
        // y-up terms.
        return QRectF(QPointF(anchor.x() - size.width(), alongY), size);
    case minY:
        return QRectF(QPointF(alongX, anchor.y() - size.height()), size);
    case maxX:
        return QRectF(QPointF(anchor.x() + anchor.width(), alongY), size);
    case maxY:
        return QRectF(QPointF(alongX, anchor.y() + anchor.height()), size);
    default:
        return {};
    }
}

// With preferred maxY the walk goes maxY, minY, maxX, minX and back to maxX. So the opposite side
// is tried right after the preferred one, then the two sides across.
Edge nextEdge(Edge edge, Edge preferred)
{
    switch (edge) {
    case minX:
        return preferred == maxX ? maxY : maxX;
    case minY:
        return preferred == maxY ? maxX : maxY;
    case maxX:
        return preferred == minX ? maxY : minX;
    case maxY:
    default:
        return preferred == minY ? maxX : minY;
    }
}

namespace {

/// Whether `inner` lies inside `outer`, edges included.
bool contains(const QRectF &outer, const QRectF &inner)
{
    // Unlike QRectF::contains, this counts touching edges as inside.
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
        && inner.bottom() <= outer.bottom();
}

/// Whether the frame stays inside `visible` on the side it opens towards (y-up: "top" is max y).
bool staysInsideOnItsSide(Edge edge, const QRectF &frame, const QRectF &visible)
{
    // Only the side the popover opens away from the anchor is checked. This is right/left on x,
    // and max y (top in y-up) or min y on y.
    switch (edge) {
    case minX:
        return frame.x() >= visible.x();
    case minY:
        return frame.y() >= visible.y();
    case maxX:
        return frame.x() + frame.width() <= visible.x() + visible.width();
    case maxY:
    default:
        return frame.y() + frame.height() <= visible.y() + visible.height();
    }
}

} // namespace

Placement place(
    QRectF anchor, QSizeF content, Edge preferred, QPointF anchorPoint, QSizeF arrowSize, QRectF visible)
{
    Edge edge = preferred;
    // Five attempts cover the four sides, starting from `preferred`. The first frame that lies
    // wholly inside `visible` wins.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QRectF frame = popoverFrame(anchor, content, edge, anchorPoint, arrowSize);
        if (contains(visible, frame))
            return {edge, frame};
        edge = nextEdge(edge, preferred);
    }
    // No side fits, so the preferred edge is kept if its open side stays inside. Otherwise
    // `nextEdge(preferred, preferred)` gives the opposite side.
    edge = staysInsideOnItsSide(
               preferred, popoverFrame(anchor, content, preferred, anchorPoint, arrowSize), visible)
        ? preferred
        : nextEdge(preferred, preferred);
    // The frame is shifted, not shrunk. It is first pushed right and up past the min limits, then
    // pulled back from the max limits, so a frame larger than `visible` ends up flush with its max
    // x and max y.
    QRectF frame = popoverFrame(anchor, content, edge, anchorPoint, arrowSize);
    frame.moveLeft(std::max(frame.x(), visible.x()));
    frame.moveTop(std::max(frame.y(), visible.y()));
    // The right and top limits win over the left and bottom ones.
    if (frame.x() + frame.width() > visible.x() + visible.width())
        frame.moveLeft(visible.x() + visible.width() - frame.width());
    if (frame.y() + frame.height() > visible.y() + visible.height())
        frame.moveTop(visible.y() + visible.height() - frame.height());
    return {edge, frame};
}

ArrowBase arrowBase(Edge arrowEdge, QRectF content, QRectF anchorInView, qreal arrowWidth)
{
    // These names shadow the Edge values inside this function, which is why the enum is spelled
    // out with its namespace below.
    const qreal minX = content.x(), maxX = content.x() + content.width();
    const qreal minY = content.y(), maxY = content.y() + content.height();
    const qreal w = arrowWidth;
    if (arrowEdge == RBLPopoverGeometry::minY || arrowEdge == RBLPopoverGeometry::maxY) {
        // The base is centred on the middle of the part of the anchor that overlaps the content on
        // this axis. For content x 0..200, anchor x 180..260 and width 30: mx = floor((200 + 180)
        // / 2) = 190, right = 205 > 196, so the result is {166, 196}.
        const qreal mx = std::floor(
            (std::min(anchorInView.x() + anchorInView.width(), maxX) + std::max(anchorInView.x(), minX)) / 2);
        const qreal right = std::floor(mx + w / 2);
        // On horizontal sides the max-side limit is tested before the min-side one. On vertical
        // sides (below) the order is reversed.
        if (right > maxX - 4)
            return {maxX - 4 - w, maxX - 4};
        const qreal left = std::floor(mx - w / 2);
        if (left < 4)
            return {4, 4 + w};
        return {left, right};
    }
    const qreal my = std::floor(
        (std::min(anchorInView.y() + anchorInView.height(), maxY) + std::max(anchorInView.y(), minY)) / 2);
    const qreal low = std::floor(my - w / 2);
    if (low < 4)
        return {4, 4 + w};
    const qreal high = std::floor(my + w / 2);
    if (high > maxY - 4)
        return {maxY - 4 - w, maxY - 4};
    return {low, high};
}

QPainterPath popoverPath(unsigned popoverEdge, QRectF frame, QRectF anchorInView, QSizeF arrowSize)
{
    // toAlignedRect turns the content into the smallest whole-point rectangle around it, so the
    // body and the arrow land on whole points.
    const QRectF content = contentViewFrameForBackgroundFrame(frame, popoverEdge, arrowSize).toAlignedRect();
    const qreal minX = content.x(), maxX = content.x() + content.width();
    const qreal minY = content.y(), maxY = content.y() + content.height();
    const Edge arrow = arrowEdgeForPopoverEdge(popoverEdge);
    const ArrowBase base = arrowBase(arrow, content, anchorInView, arrowSize.width());
    const qreal h = arrowSize.height();

    QPainterPath path;
    path.addRoundedRect(content, 4, 4);
    // The tip sits at the floored middle of the base, a full arrow depth outside the content's
    // side. Example: base 166..196 on maxY with depth 15 puts the tip at (181, maxY + 15).
    const qreal tipAlong = std::floor((base.from + base.to) / 2);
    switch (arrow) {
    case RBLPopoverGeometry::minX:
        path.moveTo(minX, base.from);
        path.lineTo(std::floor(minX - h), tipAlong);
        path.lineTo(minX, base.to);
        break;
    case RBLPopoverGeometry::minY:
        path.moveTo(base.from, minY);
        path.lineTo(tipAlong, std::floor(minY - h));
        path.lineTo(base.to, minY);
        break;
    case RBLPopoverGeometry::maxX:
        path.moveTo(maxX, base.from);
        path.lineTo(std::floor(maxX + h), tipAlong);
        path.lineTo(maxX, base.to);
        break;
    case RBLPopoverGeometry::maxY:
        path.moveTo(base.from, maxY);
        path.lineTo(tipAlong, std::floor(maxY + h));
        path.lineTo(base.to, maxY);
        break;
    }
    path.closeSubpath();
    // The body and the arrow are separate sub-paths. Winding fill paints where they overlap
    // instead of cutting it out, so the two fill as one shape.
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace RBLPopoverGeometry
