// Mouse, keyboard and cursor handling of the preview canvas.

#include "editor/GraphicPath.h"
#include "editor/KVCursors.h"
#include "editor/KVImage.h"
#include "editor/KVPreviewView.h"
#include "editor/KVScript.h"
#include "editor/KVText.h"
#include "editor/RotatedHandles.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace {

// A press must move this far (points, on either axis) before it drags.
constexpr double moveThreshold = 2;
// Insetting an outline by minus the handle radius grows it by that radius, so a press on a handle
// just outside the outline still counts as over the graphic.
constexpr double hitMargin = -KVGraphicPrimitive::handleRadius;

// Script graphics cover the whole photo and are turned only by the rotation control, so hit
// testing, dragging and cursors treat them apart.
bool isScript(const KVGraphicPrimitive *graphic)
{
    return dynamic_cast<const KVScript *>(graphic) != nullptr;
}

// A graphic with no drawing path is outlined by its bounds rectangle.
QPolygonF outlineOf(const KVGraphicPrimitive &graphic)
{
    return graphic.bezierPathForDrawing().value_or(graphicPath::rectangle(graphic.bounds()));
}

bool widenedContains(const KVGraphicPrimitive &graphic, const QPointF &point)
{
    return graphicPath::contains(graphicPath::inset(outlineOf(graphic), hitMargin), point);
}

// The compass name of a corner, given to rotatedCursorDirection together with the graphic's angle;
// upper right and any handle that is not a corner give "ne".
QString rotationDirection(KVGraphicHandle handle)
{
    switch (handle) {
    case KVGraphicHandle::upperLeft:
        return QStringLiteral("nw");
    case KVGraphicHandle::lowerLeft:
        return QStringLiteral("sw");
    case KVGraphicHandle::lowerRight:
        return QStringLiteral("se");
    default:
        return QStringLiteral("ne");
    }
}

// Corners on the same diagonal share a resize axis: upper left and lower right give "nwse", every
// other handle gives "nesw".
QString resizeAxis(KVGraphicHandle handle)
{
    return handle == KVGraphicHandle::upperLeft || handle == KVGraphicHandle::lowerRight
        ? QStringLiteral("nwse")
        : QStringLiteral("nesw");
}

} // namespace

KVPreviewView::Hit KVPreviewView::graphicUnderPoint(const QPointF &point) const
{
    Hit hit;
    // When a background image is set, points outside its frame hit nothing; with no image the
    // frame check is skipped.
    if (!m_backgroundImage.isNull() && !m_backgroundRect.contains(point))
        return hit;

    // The selected graphic first: its rotation areas and handles lie outside its outline.
    const std::vector<KVGraphicPrimitive *> selected = selectedGraphics();
    // Only the first selected graphic is tested here, and never a script, because a script gets no
    // rotation areas or corner handles on the canvas.
    if (!selected.empty() && !isScript(selected.front())) {
        KVGraphicPrimitive *graphic = selected.front();
        const qsizetype index = m_selection.first();
        // Rotation areas are checked before corner handles, so where the two overlap a press
        // starts a rotation rather than a resize.
        for (const auto &[handle, area] : graphic->cursorRectsForRotationHandles()) {
            if (area.contains(point))
                return {graphic, index, true, handle, true};
        }
        if (const KVGraphicHandle handle = graphic->handleAtRotatedPoint(point); isCorner(handle))
            return {graphic, index, true, handle, false};
        if (graphic->isContentsUnderPoint(point))
            return {graphic, index, true, KVGraphicHandle::none, false};
    }

    // Then from the top down.
    const auto test = [&](qsizetype i) -> std::optional<Hit> {
        KVGraphicPrimitive *graphic = m_graphics[size_t(i)].get();
        if (!widenedContains(*graphic, point))
            return std::nullopt;
        const bool isSelected = m_selection.contains(i);
        if (isSelected) {
            const KVGraphicHandle handle = graphic->handleAtRotatedPoint(point);
            if (isCorner(handle))
                return Hit {graphic, i, true, handle, false};
        }
        if (graphicPath::contains(outlineOf(*graphic), point))
            return Hit {graphic, i, isSelected, KVGraphicHandle::none, false};
        return std::nullopt;
    };
    // Index 0 is the newest watermark and is drawn on top, so the first hit is the topmost one.
    for (qsizetype i = 0; i < graphicCount(); ++i) {
        const std::optional<Hit> found = test(i);
        if (!found)
            continue;
        // Example: a script at index 0 above a text at index 2. A press on the text returns index
        // 2; a press elsewhere on the photo returns the script.
        if (!isScript(found->graphic))
            return *found;
        // A script covers the whole photo: a graphic below it that the point hits wins.
        for (qsizetype j = i + 1; j < graphicCount(); ++j) {
            if (isScript(m_graphics[size_t(j)].get()))
                continue;
            if (const std::optional<Hit> below = test(j))
                return *below;
        }
        return *found;
    }
    // Nothing was hit: the graphic is null and the index 0.
    return hit;
}

void KVPreviewView::postClick(KVNotification name, const QVariantMap &userInfo)
{
    platform::NotificationCenter::defaultCenter().post(rawValue(name), this, userInfo);
}

// Any in-place edit is stopped before the hit test, so a single press both leaves the editor and
// selects or starts a drag.
void KVPreviewView::mousePressEvent(QMouseEvent *event)
{
    if (m_isMissing || event->button() != Qt::LeftButton)
        return;
    setFocus();
    stopEditing();
    selectAndTrack(event->position(), event->modifiers());
}

// A double click on a graphic opens its in-place editor instead of starting a drag; on empty space
// it acts as a plain press.
void KVPreviewView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_isMissing || event->button() != Qt::LeftButton)
        return;
    endDrag();
    setFocus();
    stopEditing();
    const Hit hit = graphicUnderPoint(event->position());
    if (hit.graphic) {
        startEditingGraphic(hit.graphic);
        return;
    }
    selectAndTrack(event->position(), event->modifiers());
}

void KVPreviewView::selectAndTrack(const QPointF &point, Qt::KeyboardModifiers)
{
    const Hit hit = graphicUnderPoint(point);
    if (!hit.graphic) {
        postClick(KVNotification::userDidClickOnBackground);
        m_selection.clear();
        update();
        return;
    }
    postClick(KVNotification::userDidClickOnGraphic,
        {{rawValue(KVNotificationUserInfoKeys::selectedGraphicIndex), qint64(hit.index)}});
    // The notification's receivers may have changed the graphics.
    if (graphicAt(hit.index) != hit.graphic)
        return;
    // Drag state is recorded only after the check above, so a drag never starts on a graphic that
    // is no longer at the index that was hit.
    m_dragGraphic = hit.graphic;
    m_dragHandle = hit.handle;
    m_dragLast = point;
    m_dragOnScript = isScript(hit.graphic);
    // A script still enters the rotate or resize state but is never asked to start it; endDrag
    // then posts its angle instead.
    if (isCorner(hit.handle) && hit.rotation) {
        m_drag = Drag::rotate;
        if (!m_dragOnScript)
            hit.graphic->startRotation(hit.handle, point);
    } else if (isCorner(hit.handle)) {
        m_drag = Drag::resize;
        if (!m_dragOnScript)
            hit.graphic->startResizing(hit.handle, point);
    } else {
        // Pressing an unselected graphic makes it the only selection, while pressing one that is
        // already selected keeps a multiple selection, so the drag moves all of it.
        if (!hit.selected) {
            m_selection = {hit.index};
            update();
            chooseCursor(point);
        }
        // The drag stays pending until the pointer passes moveThreshold, so a click without
        // movement moves nothing.
        m_drag = Drag::pending;
    }
    update();
}

QRegion KVPreviewView::paintedRegion(const KVGraphicPrimitive &graphic) const
{
    if (isScript(&graphic))
        return m_backgroundRect.toAlignedRect();
    // Glyphs may reach a little past their box; handles sit on the outline's corners.
    constexpr double margin = KVGraphicPrimitive::handleRadius + 4;
    // Uniting the outline's box with the bounds covers whichever reaches further, and
    // toAlignedRect rounds outward to whole pixels.
    return outlineOf(graphic)
        .boundingRect()
        .united(graphic.bounds())
        .adjusted(-margin, -margin, margin, margin)
        .toAlignedRect();
}

void KVPreviewView::dragTo(const QPointF &point, Qt::KeyboardModifiers modifiers)
{
    // The graphics are listed before the step; graphicNeedsDisplay afterwards repaints each one's
    // recorded old area along with its new one.
    KVGraphicPrimitive *graphic = m_dragGraphic;
    // Only what the step changes is painted again: where the graphics were and where they are.
    std::vector<KVGraphicPrimitive *> changing =
        m_drag == Drag::pending || m_drag == Drag::move ? selectedGraphics() : std::vector {graphic};
    // A script covers the photo wherever it is dragged, and turns by the dial only.
    std::erase_if(changing, [](const KVGraphicPrimitive *candidate) { return isScript(candidate); });
    switch (m_drag) {
    case Drag::rotate:
        if (!m_dragOnScript)
            graphic->rotateToPoint(point);
        break;
    case Drag::resize:
        if (!m_dragOnScript)
            graphic->resizeWithHandle(m_dragHandle, point, modifiers.testFlag(Qt::ShiftModifier));
        break;
    case Drag::pending:
        // Example: after a press at (10,10), a move to (11.5,10.9) stays pending, while (12,10)
        // starts a move, since 2 is not below the threshold.
        if (std::abs(point.x() - m_dragLast.x()) < moveThreshold
            && std::abs(point.y() - m_dragLast.y()) < moveThreshold)
            return;
        // The first move step translates by the whole offset from the press point, so the graphic
        // catches up with the pointer.
        m_drag = Drag::move;
        setCursor(Qt::ClosedHandCursor);
        [[fallthrough]];
    case Drag::move:
        // Example: last point (10,10), pointer (13.3,10.6). The rounded steps are 3 and 1, so
        // m_dragLast becomes (13,11) and the leftovers of 0.3 and −0.4 count toward the next step.
        if (point != m_dragLast && !m_selection.isEmpty())
            KVGraphicPrimitive::translateGraphics(
                selectedGraphics(), point.x() - m_dragLast.x(), point.y() - m_dragLast.y());
        // Moves go in whole points: keep the remainder for the next step.
        m_dragLast = point
            - QPointF(point.x() - m_dragLast.x() - std::floor(point.x() - m_dragLast.x() + 0.5),
                point.y() - m_dragLast.y() - std::floor(point.y() - m_dragLast.y() + 0.5));
        break;
    // With no drag running, nothing changes and nothing is repainted.
    case Drag::none:
        return;
    }
    // The angle or size label follows the cursor.
    if (m_drag == Drag::rotate || m_drag == Drag::resize)
        graphic->drawCursorToolTipIfNeeded();
    for (const KVGraphicPrimitive *changed : changing)
        graphicNeedsDisplay(*changed);
}

void KVPreviewView::endDrag()
{
    if (m_drag == Drag::none)
        return;
    const Drag drag = m_drag;
    KVGraphicPrimitive *graphic = m_dragGraphic;
    // The drag state is cleared before the graphic is finished and the notification posted, so
    // anything these calls trigger finds no drag running.
    m_drag = Drag::none;
    m_dragGraphic = nullptr;
    if (!m_dragOnScript) {
        if (drag == Drag::rotate)
            graphic->finishRotation();
        else if (drag == Drag::resize)
            graphic->finishResizing();
    }
    // Only a move set the closed-hand cursor, so only a move restores it.
    if (drag == Drag::move)
        unsetCursor();
    // Any drag on a script, even a press that never moved, posts the script's current angle, or 0
    // when it has no watermark.
    if (m_dragOnScript) {
        const std::shared_ptr<KVWatermark> &watermark = graphic->underlyingWatermark();
        postClick(KVNotification::userDidClickOnScriptWatermark,
            {{rawValue(KVNotificationUserInfoKeys::rotationAngle),
                watermark ? watermark->rotationAngle() : 0.0}});
    }
    update();
    // While an in-place editor is open the interaction is not over, so interactionEnded waits for
    // the edit to end.
    if (!m_editingView)
        Q_EMIT interactionEnded();
}

void KVPreviewView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag != Drag::none) {
        if (event->buttons().testFlag(Qt::LeftButton))
            dragTo(event->position(), event->modifiers());
        else
            endDrag(); // the release went elsewhere
        return;
    }
    // With no drag running, a move only updates the cursor.
    chooseCursor(event->position());
}

void KVPreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases of other buttons are ignored; only the left button drags.
    if (event->button() == Qt::LeftButton)
        endDrag();
}

// When focus passes to the in-place editor the pointer is not lost, so the drag is kept in that
// case.
void KVPreviewView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A drag whose release we will never see (the window lost the pointer) ends here.
    if (!m_editingView || !m_editingView->hasFocus())
        endDrag();
}

bool KVPreviewView::eventFilter(QObject *watched, QEvent *event)
{
    // Escape leaves the in-place editor.
    if (watched == m_editingView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Returning true consumes Escape, so the editor itself never receives it.
        stopEditing();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KVPreviewView::keyPressEvent(QKeyEvent *event)
{
    // With nothing selected or the photo missing, every key goes to QWidget's default handling.
    if (m_selection.isEmpty() || m_isMissing) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys nudge the selection by one point; any other key goes to QWidget.
    switch (event->key()) {
    case Qt::Key_Left:
        moveSelectedGraphicsBy(-1, 0);
        break;
    case Qt::Key_Right:
        moveSelectedGraphicsBy(1, 0);
        break;
    case Qt::Key_Up:
        moveSelectedGraphicsBy(0, -1);
        break;
    case Qt::Key_Down:
        moveSelectedGraphicsBy(0, 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void KVPreviewView::chooseCursor(const QPointF &point)
{
    // While editing in place or while the photo is missing, the cursor is left as it is.
    if (m_isMissing || m_editingView)
        return;
    QCursor candidate(Qt::ArrowCursor);
    const bool outside = !m_backgroundImage.isNull() && !m_backgroundRect.contains(point);
    // Outside the photo frame no graphic is tested and the arrow stays. Rotation areas win over
    // resize handles, which win over the body, and the first selected graphic that yields a cursor
    // decides.
    for (KVGraphicPrimitive *graphic : outside ? std::vector<KVGraphicPrimitive *> {} : selectedGraphics()) {
        const double angle = graphic->rotationAngleInDegrees();
        std::optional<QCursor> chosen;
        for (const auto &[handle, area] : graphic->cursorRectsForRotationHandles()) {
            if (area.contains(point) && !chosen)
                chosen = KVCursors::rotationCursorWithAxis(
                    rotatedHandles::rotatedCursorDirection(rotationDirection(handle), angle));
        }
        for (const auto &[handle, area] : graphic->rectanglesForHandles()) {
            if (area.contains(point) && !chosen)
                chosen = KVCursors::resizeCursorWithAxis(
                    rotatedHandles::rotatedCursorAxis(resizeAxis(handle), angle));
        }
        if (!chosen && widenedContains(*graphic, point))
            chosen = QCursor(isScript(graphic) ? Qt::ArrowCursor : Qt::OpenHandCursor);
        if (chosen) {
            candidate = *chosen;
            break;
        }
    }
    setCursor(candidate);
}
