/*
 * Turns cursor names and resize offsets by a graphic's rotation. Both cursor functions step along
 * an eight-entry compass ring; the offset is computed in closed form.
 */
#include "editor/RotatedHandles.h"

#include "model/WatermarkGeometry.h"

#include <QStringList>

#include <cmath>

namespace rotatedHandles {

namespace {

QString turnedOnRing(const QStringList &ring, const QString &name, double degrees)
{
    const qsizetype index = ring.indexOf(name);
    if (index < 0)
        return name;
    // Whole 45-degree steps, truncated: 100 degrees gives 2, so "n" becomes "e".
    const int steps = int(watermarkGeometry::normalizedAngle(degrees) / 45);
    return ring.at((index + steps) % ring.size());
}

} // namespace

QString rotatedCursorDirection(const QString &name, double degrees)
{
    static const QStringList ring {"n", "ne", "e", "se", "s", "sw", "w", "nw"};
    return turnedOnRing(ring, name, degrees);
}

QString rotatedCursorAxis(const QString &name, double degrees)
{
    // The axes repeat every four entries, since opposite directions share an axis: "ns" at 90
    // degrees gives "ew".
    static const QStringList ring {"ns", "nesw", "ew", "nwse", "ns", "nesw", "ew", "nwse"};
    return turnedOnRing(ring, name, degrees);
}

QPointF rotatedResizeOffset(double width, double height, double dx, double edgeShift, double degrees)
{
    const double t = degrees * M_PI / 180;
    const double S = std::sin(t);
    const double C = std::cos(t);
    const double p = -(width + dx) / 2;
    const double q = (height + edgeShift) / 2;
    const double r = -width / 2;
    const double m = height / 2;
    // The turned displacement of the opposite corner, new size minus old. At 0 degrees both terms
    // vanish. At 90, with width 100, dx 10 and edgeShift 0, it is (5, 5).
    return {(p * C + q * S - p) - (r * C + m * S - r), (q * C - p * S - q) - (m * C - r * S - m)};
}

} // namespace rotatedHandles
