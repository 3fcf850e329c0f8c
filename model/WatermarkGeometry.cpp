/*
 * Computes where a watermark box lands on a photo and how large it becomes once turned, in photo
 * pixels. Angles pass through normalizedAngle and sineAndCosine, which feed both the bounding-box
 * sizes and the overlap test in markMeetsPhoto. placement maps a relative position to a corner
 * along each axis with placementOffset, and pixelPlacement rounds that corner. The functions keep
 * no state.
 */
#include "model/WatermarkGeometry.h"

#include <algorithm>
#include <cmath>

namespace watermarkGeometry {

namespace {

// Sine and cosine of an angle in degrees, exact at the quarter turns.
std::pair<double, double> sineAndCosine(double degrees)
{
    const double angle = normalizedAngle(degrees);
    // Exact values at quarter turns keep a 100 x 50 box turned by 90 degrees exactly 50 x 100,
    // without the tiny residue std::cos leaves at pi/2.
    if (angle == 0.0)
        return {0.0, 1.0};
    if (angle == 90.0)
        return {1.0, 0.0};
    if (angle == 180.0)
        return {0.0, -1.0};
    if (angle == 270.0)
        return {-1.0, 0.0};
    const double radians = angle * M_PI / 180.0;
    return {std::sin(radians), std::cos(radians)};
}

} // namespace

double roundHalfAwayFromZero(double value)
{
    // std::round already rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return std::round(value);
}

bool pointInRect(const QPointF &point, const QRectF &rect)
{
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
        && point.y() < rect.y() + rect.height();
}

double normalizedAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0)
        angle += 360.0;
    // fmod of a tiny negative angle can come back as exactly 360 after the addition.
    return angle >= 360.0 ? 0.0 : angle;
}

QSizeF rotatedBoxSize(const QSizeF &size, double degrees)
{
    const auto [sine, cosine] = sineAndCosine(degrees);
    const double w = size.width();
    const double h = size.height();
    // Each side sums the projections of both box sides: 100 x 50 at 30 degrees gives 86.6 + 25 =
    // 111.6 by 50 + 43.3 = 93.3.
    return {std::abs(w * cosine) + std::abs(h * sine), std::abs(w * sine) + std::abs(h * cosine)};
}

QSize rotatedPixelBoxSize(const QSize &size, double degrees)
{
    const QSizeF box = rotatedBoxSize(QSizeF(size), degrees);
    // A tolerance keeps rounding noise of the sine and cosine from adding a row or a column.
    const auto side = [](double length) { return std::max(1, int(std::ceil(length - 1e-6))); };
    return {side(box.width()), side(box.height())};
}

double placementOffset(double relative, double photoSide, double boxSide)
{
    // A value that is not a number (a damaged preset) centres the box.
    if (!std::isfinite(relative))
        relative = 0.5;
    // With a 1000-pixel photo side and a 200-pixel box, relative 0.5 gives 400, 1.5 gives 800 +
    // 100 = 900, and -0.25 gives -50; the branches agree at 0 and 1, so the box moves without
    // jumps.
    const double freeSpace = photoSide - boxSide;
    if (relative > 1)
        return freeSpace + (relative - 1) * boxSide;
    if (relative < 0)
        return relative * boxSide;
    return relative * freeSpace;
}

QPointF placement(
    const std::optional<QPointF> &relativePosition, const QSizeF &photoSize, const QSizeF &boxSize)
{
    const QPointF relative = relativePosition.value_or(defaultRelativePosition);
    return {placementOffset(relative.x(), photoSize.width(), boxSize.width()),
        placementOffset(relative.y(), photoSize.height(), boxSize.height())};
}

QPoint pixelPlacement(
    const std::optional<QPointF> &relativePosition, const QSize &photoSize, const QSize &boxSize)
{
    const QPointF corner = placement(relativePosition, QSizeF(photoSize), QSizeF(boxSize));
    // Positions far outside the photo (absurd stored values) are kept within int range.
    const auto whole = [](double value) {
        // 2^30 keeps the rounded value well inside int, since converting an out-of-range double to
        // int is undefined.
        constexpr double limit = 1 << 30;
        return int(std::clamp(roundHalfAwayFromZero(value), -limit, limit));
    };
    return {whole(corner.x()), whole(corner.y())};
}

bool markMeetsPhoto(
    const QSizeF &photoSize, const QPointF &markCentre, const QSizeF &markSize, double degrees)
{
    // Two rectangles share an area unless one of their four edge directions separates them.
    const auto [sine, cosine] = sineAndCosine(degrees);
    const double halfWidth = markSize.width() / 2;
    const double halfHeight = markSize.height() / 2;
    const QPointF photoCorners[] = {
        {0, 0}, {photoSize.width(), 0}, {0, photoSize.height()}, {photoSize.width(), photoSize.height()}};
    // Projects the photo's corners on the axis, takes their low and high ends, and compares them
    // with the mark's interval centred on its projected centre.
    const auto overlapAlong = [&](const QPointF &axis, double markHalfExtent) {
        const double centre = QPointF::dotProduct(markCentre, axis);
        double low = QPointF::dotProduct(photoCorners[0], axis);
        double high = low;
        for (const QPointF &corner : photoCorners) {
            low = std::min(low, QPointF::dotProduct(corner, axis));
            high = std::max(high, QPointF::dotProduct(corner, axis));
        }
        // Strict comparisons make a mark that only touches an edge count as separated.
        return centre - markHalfExtent < high && centre + markHalfExtent > low;
    };
    // On the photo axes the turned mark reaches halfWidth*|cos| + halfHeight*|sin| and
    // halfWidth*|sin| + halfHeight*|cos|; on its own axes it reaches just its half sides.
    const double spanX = halfWidth * std::abs(cosine) + halfHeight * std::abs(sine);
    const double spanY = halfWidth * std::abs(sine) + halfHeight * std::abs(cosine);
    return overlapAlong({1, 0}, spanX) && overlapAlong({0, 1}, spanY)
        && overlapAlong({cosine, sine}, halfWidth) && overlapAlong({-sine, cosine}, halfHeight);
}

double roundedMarkSide(double side)
{
    const double rounded = roundHalfAwayFromZero(side);
    // Example: 0.3 rounds to 0 but becomes 1 as it is positive; 0 stays 0 and -0.6 gives -1.
    return side > 0 ? std::max(1.0, rounded) : rounded;
}

QSizeF proportionalImageSize(const QSizeF &aspect, const QSizeF &photoSize, double proportion, bool toWidth)
{
    if (toWidth) {
        const double width = photoSize.width() * proportion;
        // Example: aspect 400 x 200, photo width 1000 and proportion 0.2 give width 200 and height
        // 100; only the derived side is rounded.
        return {width, roundedMarkSide(aspect.height() * 100 / aspect.width() / 100 * width)};
    }
    const double height = photoSize.height() * proportion;
    return {roundedMarkSide(aspect.width() / aspect.height() * height), height};
}

} // namespace watermarkGeometry
