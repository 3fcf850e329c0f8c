#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

/// Where a watermark sits on a photo and how large its box is, in photo pixels, shared by the
/// batch and the preview so that both put every mark in the same place.
///
/// Photo space has its origin at the top-left corner, x to the right and y downwards. Angles are
/// degrees; a positive angle turns a mark clockwise as seen on screen and in the output file.
namespace watermarkGeometry {

/// Rounding to the nearest integer with halves away from zero (2.5 → 3, −2.5 → −3).
double roundHalfAwayFromZero(double value);

/// Whether `point` lies in the half-open rectangle [x, x + w) × [y, y + h).
bool pointInRect(const QPointF &point, const QRectF &rect);

/// The angle in [0, 360); a non-finite angle counts as 0.
double normalizedAngle(double degrees);

/// The size of the axis-aligned bounding box of a `size` box turned by `degrees` about its centre.
QSizeF rotatedBoxSize(const QSizeF &size, double degrees);

/// The same box in whole pixels, as a bitmap of `size` pixels turned about its centre covers it:
/// each side rounded up (rounding noise of the sine and cosine aside), at least 1 pixel.
QSize rotatedPixelBoxSize(const QSize &size, double degrees);

/// The position a box takes when none is stored: centred.
constexpr QPointF defaultRelativePosition {0.5, 0.5};

/// The offset from the photo's left (or top) edge to the box's left (or top) edge along one axis,
/// for a relative position `relative`, a photo side `photoSide` and a box side `boxSide`. From 0 to
/// 1 the box moves across the free space (photo minus box); above 1 it moves on beyond the far
/// edge and below 0 beyond the near edge, in units of its own size. A non-finite value centres.
double placementOffset(double relative, double photoSide, double boxSide);

/// The top-left corner of a box of `boxSize` placed at `relativePosition` (none: centred) on a
/// photo of `photoSize`, in fractional pixels.
QPointF placement(
    const std::optional<QPointF> &relativePosition, const QSizeF &photoSize, const QSizeF &boxSize);

/// The same corner in whole pixels, each coordinate rounded half away from zero.
QPoint pixelPlacement(
    const std::optional<QPointF> &relativePosition, const QSize &photoSize, const QSize &boxSize);

/// Whether a mark of `markSize` (before turning), turned by `degrees` about its centre at
/// `markCentre`, covers some area of a photo of `photoSize` (its top-left corner at the origin).
/// A mark that only touches an edge, or that lies wholly outside, does not: nothing of it would
/// show. Any unit serves, as long as all three are given in it.
bool markMeetsPhoto(
    const QSizeF &photoSize, const QPointF &markCentre, const QSizeF &markSize, double degrees);

/// A side of an image mark in whole pixels: rounded half away from zero, and never below 1 when
/// it is positive, so that a thin picture still draws a line.
double roundedMarkSide(double side);

/// The size of an image mark that follows the photo: `proportion` of the photo's width (or, when
/// `toWidth` is false, its height); the other side keeps the aspect ratio `aspect` (width by
/// height), rounded by `roundedMarkSide`.
QSizeF proportionalImageSize(const QSizeF &aspect, const QSizeF &photoSize, double proportion, bool toWidth);

} // namespace watermarkGeometry
