/*
 * Base class for a graphic drawn on the canvas over the photo and bound to a KVWatermark. It keeps
 * the graphic's bounds, its unrotated bounds, the rotation origin and angle, and the watermark's
 * relative position. It draws and hit-tests corner and rotation handles, drives interactive
 * rotation and translation, and turns the on-screen box back into a position relative to the
 * photo, which it writes to the watermark. The delegate supplies the photo's frame, scale and
 * size, and redraws and tooltips. A rotation drag is startRotation, then rotateToPoint repeatedly,
 * then finishRotation. The resize, drawing and editing hooks are empty here.
 */
#include "editor/KVGraphicPrimitive.h"

#include "editor/GraphicPath.h"
#include "model/WatermarkGeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sizes converted from canvas points to photo pixels carry rounding noise; a box that is a whole
// number of pixels must not grow by one when rounded up.
constexpr double conversionNoise = 1e-6;

// How far (photo pixels) a box may lie from where its stored position places it and still count as
// placed by it: the placement rounds to whole pixels and a turned box's outline to whole sides.
constexpr double placementSlack = 1.0;

// One axis of the recorded position: the inverse of the placement rule. A box that does not fit
// the photo on this axis is placed at the same offset by up to three positions (before, within
// and past the photo), so while it still sits where `stored` places it, `stored` is kept.
double relativeOnAxis(double offset, double box, double photo, double stored)
{
    const double c = std::ceil(box - conversionNoise);
    const double free = photo - c;
    // A box at least as large as the photo on this axis can be placed at the same offset by
    // several positions. So the stored one is kept whenever it still places the box within
    // `placementSlack`.
    if (free <= 0 && std::isfinite(stored)
        && std::abs(watermarkGeometry::placementOffset(stored, photo, c) - offset) <= placementSlack)
        return stored;
    double over = 0;
    double d = offset;
    // Offsets within [0, free] map to 0..1. Overshoot beyond either end is added as a fraction of
    // the box. Photo 1000, box 100: offset 450 gives 0.5, offset 950 gives 1 + 50/100 = 1.5, and
    // offset -30 gives -0.3.
    if (d > free) {
        over = d - free;
        d = free;
    } else if (d < 0) {
        // The overshoot before the photo is capped at one box, so the result never goes below -1.
        // An offset of -200 with a 100-wide box gives -1.
        over = -std::min(float(c), float(std::abs(d)));
        d = 0;
    }
    const double inside = free != 0 ? d / free : (over > 0 ? 1 : 0);
    return (c != 0 ? over / c : 0) + inside;
}

// `point` moved onto the nearest point of `frame` (its edges included).
QPointF clampedInto(const QPointF &point, const QRectF &frame)
{
    return {std::clamp(point.x(), frame.left(), frame.right()),
        std::clamp(point.y(), frame.top(), frame.bottom())};
}

QFont labelFont()
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(12);
    return font;
}

} // namespace

QColor KVGraphicPrimitive::fillColor()
{
    return QColor::fromRgbF(31 / 255.0, 139 / 255.0, 245 / 255.0, 1);
}

QColor KVGraphicPrimitive::strokeColor()
{
    return Qt::white;
}

QColor KVGraphicPrimitive::outlineColor()
{
    return QColor::fromRgbF(151 / 255.0, 151 / 255.0, 151 / 255.0, 1);
}

KVGraphicPrimitive::KVGraphicPrimitive() = default;

KVGraphicPrimitive::~KVGraphicPrimitive()
{
    // A non-zero observer means `observe` registered a callback that captures `this`. It has to go
    // before the object does.
    if (m_observer != 0)
        platform::NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void KVGraphicPrimitive::observe(const std::shared_ptr<KVWatermark> &watermark)
{
    m_watermark = watermark;
    if (!watermark)
        return;
    // Only notifications posted with this watermark as the sender reach the callback.
    // Notifications whose user info yields no change type are ignored.
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        rawValue(KVNotification::watermarkSettingsDidChange), watermark.get(),
        [this](const platform::Notification &notification) {
            if (const auto change = watermarkChangeType(notification.userInfo))
                settingsChanged(*change);
        });
}

void KVGraphicPrimitive::settingsChanged(KVWatermarkChangeType) { }

void KVGraphicPrimitive::postGraphicNotification(KVNotification name) const
{
    // The delegate is asked to redraw before observers hear the notification, with this graphic as
    // the sender.
    if (m_delegate)
        m_delegate->graphicNeedsDisplay(*this);
    platform::NotificationCenter::defaultCenter().post(rawValue(name), this);
}

void KVGraphicPrimitive::setBounds(const QRectF &bounds)
{
    m_bounds = bounds;
    // Setting the bounds also resets the unrotated bounds and re-centres the rotation origin on
    // the new box. So any move turns the graphic about its new centre.
    m_unrotatedBounds = bounds;
    m_rotationOrigin = bounds.center();
}

QRectF KVGraphicPrimitive::drawingBounds() const
{
    // Grown by a handle radius because the handle circles are centred on the corners and stick out
    // by that much.
    return m_bounds.adjusted(-handleRadius, -handleRadius, handleRadius, handleRadius);
}

std::optional<QPolygonF> KVGraphicPrimitive::rotationHandlesBoundingBoxPath() const
{
    const double out = -rotationHandlesBoundingBoxInset;
    // The rotation handles sit on the unrotated box inset by `rotationHandlesBoundingBoxInset` on
    // each side. When the graphic is turned, that box is turned about the rotation origin.
    const QRectF frame = m_unrotatedBounds.adjusted(-out, -out, out, out);
    if (!isRotated())
        return graphicPath::rectangle(frame);
    return graphicPath::turnedRectangle(frame.size(), m_rotationAngle, m_rotationOrigin);
}

void KVGraphicPrimitive::drawContentsInView(QPainter &, bool) { }

void KVGraphicPrimitive::drawHandlesInView(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outlineColor(), 1));
    painter.setBrush(Qt::NoBrush);
    if (isRotated()) {
        // When turned, the handles follow the corners of the outline `bezierPathForDrawing` gives.
        // Nothing is drawn if there is no outline.
        if (const std::optional<QPolygonF> outline = bezierPathForDrawing()) {
            painter.drawPolygon(*outline);
            for (const QPointF &corner : graphicPath::boundingBoxControlPoints(*outline))
                drawHandleInView(painter, corner);
        }
    } else {
        const QRectF r = m_bounds;
        painter.drawRect(r);
        for (const QPointF &corner : {r.topLeft(), r.bottomLeft(), r.bottomRight(), r.topRight()})
            drawHandleInView(painter, corner);
    }
    painter.restore();
}

void KVGraphicPrimitive::drawHandleInView(QPainter &painter, const QPointF &point) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fillColor());
    painter.setPen(QPen(strokeColor(), 1));
    painter.drawEllipse(
        QRectF(point.x() - handleRadius, point.y() - handleRadius, handleDiameter, handleDiameter));
    painter.restore();
}

bool KVGraphicPrimitive::isContentsUnderPoint(const QPointF &point) const
{
    const std::optional<QPolygonF> outline = bezierPathForDrawing();
    return outline && graphicPath::contains(*outline, point);
}

bool KVGraphicPrimitive::isHandleAtPoint(const QPointF &handlePoint, const QPointF &point)
{
    // The hit area is the square around the handle's circle, so points in its corners also count.
    return watermarkGeometry::pointInRect(point,
        QRectF(
            handlePoint.x() - handleRadius, handlePoint.y() - handleRadius, handleDiameter, handleDiameter));
}

namespace {

KVGraphicHandle cornerOf(const QRectF &r, const QPointF &point)
{
    const std::pair<QPointF, KVGraphicHandle> corners[] = {
        {r.topLeft(), KVGraphicHandle::upperLeft},
        {QPointF(r.left(), r.top() + r.height()), KVGraphicHandle::lowerLeft},
        {QPointF(r.left() + r.width(), r.top() + r.height()), KVGraphicHandle::lowerRight},
        {QPointF(r.left() + r.width(), r.top()), KVGraphicHandle::upperRight},
    };
    // The corners are tried in this order and the first hit wins, which decides ties when the
    // handle squares overlap on a small box.
    for (const auto &[corner, handle] : corners) {
        if (KVGraphicPrimitive::isHandleAtPoint(corner, point))
            return handle;
    }
    return KVGraphicHandle::none;
}

} // namespace

KVGraphicHandle KVGraphicPrimitive::handleAtPoint(const QPointF &point) const
{
    return cornerOf(bounds(), point);
}

KVGraphicHandle KVGraphicPrimitive::handleAtRotatedPoint(const QPointF &point) const
{
    // The point is turned back about the rotation origin so it can be tested against the unturned
    // bounds' corners.
    return handleAtPoint(graphicPath::turnedBack(point, m_rotationOrigin, m_rotationAngle));
}

KVGraphicHandle KVGraphicPrimitive::rotationHandleAtPoint(const QPointF &point) const
{
    const double out = -rotationHandlesBoundingBoxInset;
    return cornerOf(bounds().adjusted(-out, -out, out, out),
        graphicPath::turnedBack(point, m_rotationOrigin, m_rotationAngle));
}

std::map<KVGraphicHandle, QRectF> KVGraphicPrimitive::cursorRectsForRotationHandles() const
{
    std::map<KVGraphicHandle, QRectF> areas;
    // No outline means no cursor areas at all. Each area is a 20x20 square keyed by the handle its
    // corner maps back to. A later corner mapping to the same handle replaces the earlier one.
    const std::optional<QPolygonF> frame =
        bezierPathForDrawing() ? rotationHandlesBoundingBoxPath() : std::nullopt;
    if (!frame)
        return areas;
    for (const QPointF &corner : graphicPath::boundingBoxControlPoints(*frame))
        areas[rotationHandleAtPoint(corner)] = QRectF(corner.x() - 10, corner.y() - 10, 20, 20);
    return areas;
}

std::map<KVGraphicHandle, QRectF> KVGraphicPrimitive::rectanglesForHandles() const
{
    std::map<KVGraphicHandle, QRectF> areas;
    const std::optional<QPolygonF> outline = bezierPathForDrawing();
    if (!outline)
        return areas;
    for (const QPointF &corner : graphicPath::boundingBoxControlPoints(*outline)) {
        areas[handleAtRotatedPoint(corner)] =
            QRectF(corner.x() - handleRadius, corner.y() - handleRadius, handleDiameter, handleDiameter);
    }
    return areas;
}

QWidget *KVGraphicPrimitive::newEditingView(QWidget *)
{
    return nullptr;
}

void KVGraphicPrimitive::finalizeEditingView(QWidget *) { }

void KVGraphicPrimitive::startRotation(KVGraphicHandle handle, const QPointF &point)
{
    m_rotationInProgress = true;
    m_tooltipOrigin = point;
    m_rotationHandle = handle;
    m_rotationHandlePoint = point;
}

void KVGraphicPrimitive::rotateToPoint(const QPointF &point)
{
    m_tooltipOrigin = point;
    const auto direction = [this](const QPointF &p) {
        const double alpha = std::atan2(p.y() - m_rotationOrigin.y(), p.x() - m_rotationOrigin.x());
        return alpha > 0 ? alpha : alpha + 2 * M_PI;
    };
    // The drag adds the change in direction of the pointer, as seen from the rotation origin, to
    // the angle left by the previous drag. With a last angle of 30 and a pointer moved from 90° to
    // 120°, the result is 60°. `direction` maps atan2's range to (0, 2π].
    double angle =
        direction(point) * 180 / M_PI - direction(m_rotationHandlePoint) * 180 / M_PI + m_lastAngle;
    if (angle < 0)
        angle += 360;
    if (angle >= 360)
        angle = std::fmod(angle, 360);
    // A non-finite angle, such as from non-finite coordinates, leaves both the graphic and the
    // watermark as they were.
    if (!std::isfinite(angle))
        return;
    m_rotationAngle = angle;
    if (m_watermark)
        m_watermark->setRotationAngle(angle);
}

void KVGraphicPrimitive::finishRotation()
{
    // The next drag builds on this angle. A null tooltip origin stops drawCursorToolTipIfNeeded
    // from showing anything.
    m_lastAngle = m_rotationAngle;
    m_rotationInProgress = false;
    m_tooltipOrigin = QPointF();
    // Turning changes the outline's bounding box, so the relative position is worked out again
    // from it.
    recalculateRelativePosition();
}

void KVGraphicPrimitive::startResizing(KVGraphicHandle, const QPointF &) { }

void KVGraphicPrimitive::resizeWithHandle(KVGraphicHandle, const QPointF &, bool) { }

void KVGraphicPrimitive::finishResizing()
{
    recalculateRelativePosition();
}

std::optional<QString> KVGraphicPrimitive::resizeToolTip() const
{
    return std::nullopt;
}

void KVGraphicPrimitive::reposition() { }

void KVGraphicPrimitive::update() { }

void KVGraphicPrimitive::takeInitialPlacement(double defaultX, double defaultY)
{
    // `m_watermark` must be set before this is called. The last angle is synced so the first drag
    // starts from the stored angle. A missing position is filled with the default and also written
    // back to the watermark.
    setRotationAngleInDegrees(watermarkGeometry::normalizedAngle(m_watermark->rotationAngle()));
    setLastAngle(rotationAngleInDegrees());
    if (const std::optional<QPointF> stored = m_watermark->relativePosition()) {
        setRelativePosition(*stored);
    } else {
        setRelativePosition(QPointF(defaultX, defaultY));
        m_watermark->setRelativePosition(QPointF(defaultX, defaultY));
    }
}

void KVGraphicPrimitive::takeWatermarkRotationAngle()
{
    // While a drag is rotating the graphic, the watermark's angle is not read back.
    if (isRotationInProgress())
        return;
    setRotationAngleInDegrees(watermarkGeometry::normalizedAngle(m_watermark->rotationAngle()));
    setLastAngle(rotationAngleInDegrees());
    reposition();
}

void KVGraphicPrimitive::takeWatermarkRelativePosition()
{
    const std::optional<QPointF> stored = m_watermark->relativePosition();
    // An unchanged position skips the reposition.
    if (!stored || *stored == relativePosition())
        return;
    setRelativePosition(*stored);
    reposition();
}

QRectF KVGraphicPrimitive::outlineBox() const
{
    const std::optional<QPolygonF> outline = bezierPathForDrawing();
    return outline ? outline->boundingRect() : bounds();
}

QRectF KVGraphicPrimitive::keptOverThePhoto(const QRectF &proposed) const
{
    if (!m_delegate)
        return proposed;
    // The frame widened to take in where the centre is now: a centre off the frame stays as far.
    const QRectF frame = m_delegate->backgroundRect();
    const QPointF now = m_bounds.center();
    // The photo's frame is widened to take in the current centre. A graphic already off the frame
    // can move back towards it, or stay as far out, but not go further. Frame x 0..100 with the
    // centre at 120: a proposed centre of 130 is pulled back to 120.
    const QRectF allowed(QPointF(std::min(frame.left(), now.x()), std::min(frame.top(), now.y())),
        QPointF(std::max(frame.right(), now.x()), std::max(frame.bottom(), now.y())));
    const QPointF centre = proposed.center();
    return proposed.translated(clampedInto(centre, allowed) - centre);
}

QRectF KVGraphicPrimitive::shownOverThePhoto(const QRectF &placed) const
{
    if (!m_delegate)
        return placed;
    const QRectF frame = m_delegate->backgroundRect();
    // A graphic that still meets the photo at its angle is left where it is. Otherwise only its
    // centre is moved onto the nearest point of the frame. An empty frame leaves the graphic as it
    // is.
    if (frame.isEmpty()
        || watermarkGeometry::markMeetsPhoto(
            frame.size(), placed.center() - frame.topLeft(), placed.size(), m_rotationAngle))
        return placed;
    return placed.translated(clampedInto(placed.center(), frame) - placed.center());
}

void KVGraphicPrimitive::recalculateRelativePosition()
{
    if (!m_delegate)
        return;
    const QRectF frame = m_delegate->backgroundRect();
    const double s = m_delegate->backgroundScaleFactor();
    const QSizeF photo = m_delegate->backgroundImageSize();
    const QRectF box = outlineBox();
    // The drawn outline's box is measured from the photo frame's corner and converted from canvas
    // points to photo pixels with the delegate's scale.
    const QPointF offset = (box.topLeft() - frame.topLeft()) * s;
    const QPointF position(relativeOnAxis(offset.x(), box.width() * s, photo.width(), m_relativePosition.x()),
        relativeOnAxis(offset.y(), box.height() * s, photo.height(), m_relativePosition.y()));
    // A non-finite result, for example from a zero-size photo, keeps the previous position rather
    // than storing it.
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()))
        return;
    m_relativePosition = position;
    if (m_watermark)
        m_watermark->setRelativePosition(position);
}

void KVGraphicPrimitive::stopProportionalSizing()
{
    if (m_watermark)
        m_watermark->setAdjustsSizeProportionallyToImage(false);
}

QString KVGraphicPrimitive::angleLabel(double degrees)
{
    // The angle is rounded to whole degrees, so 44.6 shows as 45.
    return QStringLiteral("\u2220%1\u00B0").arg(QString::asprintf("%.0f", degrees));
}

void KVGraphicPrimitive::drawCursorToolTipIfNeeded()
{
    // The tooltip shows only during a rotation or live resize, with an origin set and a delegate
    // present.
    if (!(m_rotationInProgress || m_inLiveResize) || m_tooltipOrigin.isNull() || !m_delegate)
        return;
    std::optional<QString> text;
    if (m_rotationInProgress)
        text = angleLabel(m_rotationAngle);
    else
        text = resizeToolTip();
    if (!text)
        return;
    // The width is the text's advance rounded up, plus 16 for padding. The tooltip sits 9 points
    // right of and below the pointer and is 24 high.
    const double width = std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(*text)) + 16;
    m_delegate->showToolTip(*text, QRectF(m_tooltipOrigin.x() + 9, m_tooltipOrigin.y() + 9, width, 24));
}

void KVGraphicPrimitive::translateGraphics(
    const std::vector<KVGraphicPrimitive *> &graphics, double dx, double dy)
{
    // The drag is rounded to whole points, with halves going up, so 2.5 becomes 3 and -2.5 becomes
    // -2.
    const double x = std::floor(dx + 0.5);
    const double y = std::floor(dy + 0.5);
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    for (KVGraphicPrimitive *graphic : graphics) {
        if (!graphic || !graphic->isMovable())
            continue;
        // Each movable graphic is kept over the photo and then given a new relative position from
        // where it ended up.
        graphic->setBounds(graphic->keptOverThePhoto(graphic->bounds().translated(x, y)));
        graphic->recalculateRelativePosition();
    }
}
