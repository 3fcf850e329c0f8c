#pragma once

#include "editor/KVGraphicHandle.h"
#include "editor/KVGraphicPrimitiveDelegate.h"
#include "model/KVWatermark.h"
#include "platform/NotificationCenter.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

/// One object the preview canvas draws over the photo: a watermark's mark (text, image or
/// script), or the photo's own frame. It keeps the geometry all of them share, in canvas points
/// (y grows downwards): the unturned bounds, the angle and the point it turns about, the
/// relative position within the photo. It draws the selection outline and its four corner
/// handles, answers the canvas's hit tests, runs the rotation drag and converts its place on the
/// canvas into the relative position the watermark stores.
///
/// Positions are recorded in photo pixels, by the inverse of the placement rule the batch uses
/// (`watermarkGeometry::placement`), so that a graphic dragged to a place and placed again from
/// the stored position lands where it was dropped.
///
/// The canvas owns its graphics; a graphic holds its watermark shared with the watermark list
/// and the panels, and its delegate (the canvas) by a plain pointer that the canvas clears.
/// Main thread only.
class KVGraphicPrimitive
{
public:
    static constexpr double handleDiameter = 9.0;
    static constexpr double handleRadius = 4.5;
    /// How far the rotation frame lies outside the bounds (negative: outside).
    static constexpr double rotationHandlesBoundingBoxInset = -14.5;
    /// Sides below this many points are refused by the resize drags.
    static constexpr double minimumSide = 9.0;

    /// The handles' fill (blue) and stroke (white), and the selection outline's grey.
    static QColor fillColor();
    static QColor strokeColor();
    static QColor outlineColor();

    KVGraphicPrimitive();
    virtual ~KVGraphicPrimitive();
    KVGraphicPrimitive(const KVGraphicPrimitive &) = delete;
    KVGraphicPrimitive &operator=(const KVGraphicPrimitive &) = delete;

    const std::shared_ptr<KVWatermark> &underlyingWatermark() const { return m_watermark; }
    KVGraphicPrimitiveDelegate *delegate() const { return m_delegate; }
    void setDelegate(KVGraphicPrimitiveDelegate *delegate) { m_delegate = delegate; }

    /// The unturned rectangle. Setting it also sets `unrotatedBounds` and moves the
    /// `rotationOrigin` to its centre.
    QRectF bounds() const { return m_bounds; }
    virtual void setBounds(const QRectF &bounds);
    QRectF unrotatedBounds() const { return m_unrotatedBounds; }
    void setUnrotatedBounds(const QRectF &bounds) { m_unrotatedBounds = bounds; }
    QPointF rotationOrigin() const { return m_rotationOrigin; }
    void setRotationOrigin(const QPointF &origin) { m_rotationOrigin = origin; }

    /// Degrees, clockwise; from 0 to below 360 after a drag.
    double rotationAngleInDegrees() const { return m_rotationAngle; }
    void setRotationAngleInDegrees(double degrees) { m_rotationAngle = degrees; }
    bool isRotated() const { return m_rotationAngle != 0; }
    double lastAngle() const { return m_lastAngle; }
    void setLastAngle(double degrees) { m_lastAngle = degrees; }
    bool isRotationInProgress() const { return m_rotationInProgress; }
    bool inLiveResize() const { return m_inLiveResize; }
    KVGraphicHandle rotationHandle() const { return m_rotationHandle; }
    KVGraphicHandle resizeHandle() const { return m_resizeHandle; }
    /// Where the cursor label is anchored; the zero point means no label.
    QPointF tooltipOrigin() const { return m_tooltipOrigin; }

    /// The place within the photo (see `watermarkGeometry::placement`).
    QPointF relativePosition() const { return m_relativePosition; }
    void setRelativePosition(const QPointF &position) { m_relativePosition = position; }

    // Overridable behaviour --------------------------------------------------------------------
    /// False for graphics that drags and arrow keys leave in place.
    virtual bool isMovable() const { return true; }
    /// The bounds widened by a handle's radius.
    virtual QRectF drawingBounds() const;
    /// The turned outline; none for a graphic without one.
    virtual std::optional<QPolygonF> bezierPathForDrawing() const { return std::nullopt; }
    /// The frame around the outline whose corners start a rotation.
    virtual std::optional<QPolygonF> rotationHandlesBoundingBoxPath() const;
    virtual void drawContentsInView(QPainter &painter, bool isBeingEdited);
    /// The selection outline and the four handles.
    virtual void drawHandlesInView(QPainter &painter) const;
    /// Areas (canvas points) in which a press starts a rotation, by the frame corner they belong to.
    virtual std::map<KVGraphicHandle, QRectF> cursorRectsForRotationHandles() const;
    /// Areas of the resize handles, by corner.
    virtual std::map<KVGraphicHandle, QRectF> rectanglesForHandles() const;
    /// A widget that edits the graphic in place, made a child of `parent`; none by default.
    virtual QWidget *newEditingView(QWidget *parent);
    /// Ends in-place editing with the widget `newEditingView` made (still alive).
    virtual void finalizeEditingView(QWidget *view);
    virtual void startRotation(KVGraphicHandle handle, const QPointF &point);
    virtual void rotateToPoint(const QPointF &point);
    virtual void finishRotation();
    virtual void startResizing(KVGraphicHandle handle, const QPointF &point);
    /// One step of a resize drag; `keepAspect` while Shift is held (image graphics use it).
    virtual void resizeWithHandle(KVGraphicHandle handle, const QPointF &point, bool keepAspect);
    virtual void finishResizing();
    /// The label shown while resizing; none by default.
    virtual std::optional<QString> resizeToolTip() const;
    /// Size and place from the watermark and the canvas.
    virtual void reposition();
    /// Records the place on the canvas as the relative position (graphic and watermark).
    virtual void recalculateRelativePosition();
    /// Takes what depends on the photo (a date stamp's date, the colours of an image mark).
    virtual void update();

    // Plain operations -------------------------------------------------------------------------
    void drawHandleInView(QPainter &painter, const QPointF &point) const;
    bool isContentsUnderPoint(const QPointF &point) const;
    static bool isHandleAtPoint(const QPointF &handlePoint, const QPointF &point);
    /// The corner whose handle square holds `point` (unturned coordinates), tested in the order
    /// upper left, lower left, lower right, upper right.
    KVGraphicHandle handleAtPoint(const QPointF &point) const;
    KVGraphicHandle handleAtRotatedPoint(const QPointF &point) const;
    KVGraphicHandle rotationHandleAtPoint(const QPointF &point) const;
    /// Shows the angle or size label through the delegate during a drag; the canvas calls it
    /// after each drag step.
    void drawCursorToolTipIfNeeded();

    /// Moves the movable graphics by (dx, dy) rounded to whole points and records their positions.
    /// A move keeps each graphic's centre over the photo (see `keptOverThePhoto`).
    static void translateGraphics(const std::vector<KVGraphicPrimitive *> &graphics, double dx, double dy);

    /// Bounds the graphic is given by a move or a resize step, `proposed`, shifted as little as
    /// needed for their centre to stay over the photo's frame (its edges included), so that part
    /// of the mark always shows there, whatever its angle (a graphic turns about its centre). A
    /// graphic whose centre lies off the frame already (a position stored by an earlier version)
    /// may come back towards it, but goes no further off. Without a delegate, `proposed` as given.
    QRectF keptOverThePhoto(const QRectF &proposed) const;

    /// The angle label's text: "∠", the angle without decimals, "°".
    static QString angleLabel(double degrees);

protected:
    /// Binds the graphic to its watermark and observes the watermark's changes.
    void observe(const std::shared_ptr<KVWatermark> &watermark);
    /// Called for each "watermarkSettingsDidChange" of the watermark with a known change type.
    virtual void settingsChanged(KVWatermarkChangeType change);
    /// Posts "graphicDidChange" (or another graphic notification) with this graphic as object.
    void postGraphicNotification(KVNotification name) const;
    /// The bounding box of the outline (or the bounds without one).
    QRectF outlineBox() const;
    /// The bounds `placed` (from the relative position, or left by an in-place edit), or, when they
    /// put the mark wholly off the photo (nothing of it would show, so the batch fails the photo),
    /// the same bounds moved for their centre to be the frame's nearest point: the mark shows where
    /// it can be grabbed and dragged back. Nothing is recorded.
    QRectF shownOverThePhoto(const QRectF &placed) const;
    /// Turns the watermark's proportional sizing off for a resize or an edit (the watermark
    /// announces it when it was on).
    void stopProportionalSizing();
    /// Takes the watermark's angle and relative position when the graphic is made; a watermark
    /// without a position gets (defaultX, defaultY), stored in it too.
    void takeInitialPlacement(double defaultX, double defaultY);
    /// Takes the watermark's angle when it was set from a panel (a drag turns the graphic itself
    /// first, so nothing is taken while one runs), and places the graphic again.
    void takeWatermarkRotationAngle();
    /// Takes the watermark's relative position when it differs from the graphic's own, and
    /// places the graphic again.
    void takeWatermarkRelativePosition();

    std::optional<QPointF> m_resizeOrigin;
    QRectF m_boundsBeforeResize;
    QPointF m_resizeStartLocation;
    bool m_inLiveResize = false;
    KVGraphicHandle m_resizeHandle = KVGraphicHandle::lowerLeft;
    QPointF m_tooltipOrigin;

private:
    std::shared_ptr<KVWatermark> m_watermark;
    KVGraphicPrimitiveDelegate *m_delegate = nullptr;
    platform::NotificationCenter::Token m_observer = 0;
    QRectF m_bounds;
    QRectF m_unrotatedBounds;
    QPointF m_rotationOrigin;
    double m_rotationAngle = 0;
    double m_lastAngle = 0;
    bool m_rotationInProgress = false;
    KVGraphicHandle m_rotationHandle = KVGraphicHandle::none;
    QPointF m_rotationHandlePoint;
    QPointF m_relativePosition {0.5, 0.5};
};
