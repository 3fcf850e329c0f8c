#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <vector>

/// Outlines of graphics on the canvas: rectangles, possibly turned about a point. An outline is a
/// closed polygon of its corners in drawing order (top-left, top-right, bottom-right,
/// bottom-left before turning).
namespace graphicPath {

/// The rectangle as an outline.
QPolygonF rectangle(const QRectF &rect);

/// A rectangle of `size` turned by `degrees` (clockwise on screen) about its own centre, then
/// moved so that the centre of its bounding box lies on `centre`.
QPolygonF turnedRectangle(const QSizeF &size, double degrees, const QPointF &centre);

/// Whether the outline contains the point (inside or on the outline).
bool contains(const QPolygonF &outline, const QPointF &point);

/// The outline scaled about the centre of its bounding box so that the box grows (negative
/// `amount`) or shrinks by `amount` on every side. An outline without area is moved out by the
/// amount only on the sides where it has extent, so that it never yields an infinite scale.
QPolygonF inset(const QPolygonF &outline, double amount);

/// The outline's corner points in path order, each point once.
std::vector<QPointF> boundingBoxControlPoints(const QPolygonF &outline);

/// The point turned back by `degrees` about `origin` (the inverse of a clockwise turn); the point
/// itself for 0 degrees.
QPointF turnedBack(const QPointF &point, const QPointF &origin, double degrees);

} // namespace graphicPath
