/*
 * Builds and tests the outlines of canvas graphics, held as QPolygonF corner lists. `rectangle`
 * and `turnedRectangle` make outlines. `contains` and `boundingBoxControlPoints` read them for hit
 * tests and for handle placement. `inset` grows or shrinks an outline about its bounding box's
 * centre. `turnedBack` maps a point into the graphic's unturned frame.
 */
#include "editor/GraphicPath.h"

#include <QTransform>

#include <cmath>

namespace graphicPath {

QPolygonF rectangle(const QRectF &rect)
{
    return QPolygonF({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
}

QPolygonF turnedRectangle(const QSizeF &size, double degrees, const QPointF &centre)
{
    QTransform turn;
    turn.translate(size.width() / 2, size.height() / 2);
    turn.rotate(degrees);
    turn.translate(-size.width() / 2, -size.height() / 2);
    // The turn is about the rectangle's own centre. The result is then moved so its bounding-box
    // centre lands on `centre`.
    const QPolygonF turned = turn.map(rectangle(QRectF(QPointF(0, 0), size)));
    return turned.translated(centre - turned.boundingRect().center());
}

bool contains(const QPolygonF &outline, const QPointF &point)
{
    if (outline.size() < 3)
        return false;
    // Inside when the point lies on the same side of every edge (the outline is convex).
    int sign = 0;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i];
        const QPointF b = outline[(i + 1) % outline.size()];
        // The sign of this cross product tells which side of edge a→b the point lies on. A zero
        // means it is on the edge's line and is skipped. For the test to hold, the outline must be
        // convex.
        const double cross = (b.x() - a.x()) * (point.y() - a.y()) - (b.y() - a.y()) * (point.x() - a.x());
        if (cross == 0)
            continue;
        const int side = cross > 0 ? 1 : -1;
        if (sign != 0 && side != sign)
            return false;
        sign = side;
    }
    return true;
}

QPolygonF inset(const QPolygonF &outline, double amount)
{
    if (amount == 0 || outline.isEmpty())
        return outline;
    const QRectF box = outline.boundingRect();
    const QPointF centre = box.center();
    // Each side moves in by `amount`. For a 100x50 box and amount 10 the scales are 0.8 and 0.6. A
    // negative amount gives scales above 1.
    const double width = box.width() - 2 * amount;
    const double height = box.height() - 2 * amount;
    // An axis with no extent keeps scale 1, which avoids dividing by zero.
    const double sx = box.width() > 0 ? width / box.width() : 1;
    const double sy = box.height() > 0 ? height / box.height() : 1;
    QTransform scale;
    scale.translate(centre.x(), centre.y());
    scale.scale(sx, sy);
    scale.translate(-centre.x(), -centre.y());
    return scale.map(outline);
}

std::vector<QPointF> boundingBoxControlPoints(const QPolygonF &outline)
{
    std::vector<QPointF> points;
    for (const QPointF &point : outline) {
        // Only exactly equal coordinates count as repeats. The first occurrence is kept, so path
        // order survives.
        bool seen = false;
        for (const QPointF &known : points)
            seen = seen || (known.x() == point.x() && known.y() == point.y());
        if (!seen)
            points.push_back(point);
    }
    return points;
}

QPointF turnedBack(const QPointF &point, const QPointF &origin, double degrees)
{
    if (degrees == 0 || !std::isfinite(degrees))
        return point;
    // Rotates the point by -`degrees` about `origin`. Non-finite angles return the point unchanged
    // rather than producing NaN.
    const double t = degrees * -M_PI / 180;
    const QPointF g = origin - point;
    return {origin.x() - (g.x() * std::cos(t) - g.y() * std::sin(t)),
        origin.y() - (g.y() * std::cos(t) + g.x() * std::sin(t))};
}

} // namespace graphicPath
