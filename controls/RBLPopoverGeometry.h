#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

/// The popover's geometry, worked out in a y-up space (y grows upwards, as in the coordinates the
/// placement rules are written for): the window's size for its content, where the content lies in
/// it, which side it opens on, and the outline with its arrow. The popover converts to and from
/// widget coordinates at one boundary. Pure functions.
namespace RBLPopoverGeometry {

/// Sides of a rectangle: the popover edge is the side of the anchor the popover lies on; the arrow
/// sits on the opposite side of the popover's shape.
enum Edge : unsigned { minX = 0, minY = 1, maxX = 2, maxY = 3 };

/// The background's size for content of size `content`: the arrow's depth and a 1-point border added.
QSizeF sizeForBackgroundViewWithContentSize(QSizeF content, unsigned popoverEdge, QSizeF arrowSize);
/// Where the content lies inside a background frame.
QRectF contentViewFrameForBackgroundFrame(QRectF frame, unsigned popoverEdge, QSizeF arrowSize);
/// The side of the shape that carries the arrow; values above 3 give minY.
Edge arrowEdgeForPopoverEdge(unsigned popoverEdge);

/// The popover's frame on `edge` of the anchor rectangle `anchor`; zero for an unknown edge.
QRectF popoverFrame(QRectF anchor, QSizeF content, unsigned edge, QPointF anchorPoint, QSizeF arrowSize);
/// The edge tried after `edge` when the preferred one is `preferred`.
Edge nextEdge(Edge edge, Edge preferred);

struct Placement
{
    Edge edge = minX;
    QRectF frame;
};
/// The edge and frame the popover opens with: the preferred edge when the frame fits inside
/// `visible`, else the first of the next edges that fits, else the preferred (or next) edge pushed
/// into `visible`.
Placement place(
    QRectF anchor, QSizeF content, Edge preferred, QPointF anchorPoint, QSizeF arrowSize, QRectF visible);

/// Where the arrow's base runs along its side, clamped 4 points in from the content's corners.
struct ArrowBase
{
    qreal from = 0, to = 0;
};
ArrowBase arrowBase(Edge arrowEdge, QRectF content, QRectF anchorInView, qreal arrowWidth);

/// The shape: a rounded rectangle (radius 4) on the content frame of `frame` for `popoverEdge`, and
/// the arrow towards `anchorInView` as a second sub-path.
QPainterPath popoverPath(unsigned popoverEdge, QRectF frame, QRectF anchorInView, QSizeF arrowSize);

} // namespace RBLPopoverGeometry
