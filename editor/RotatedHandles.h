#pragma once

#include <QPointF>
#include <QString>

/// Small rules shared by the graphics' resize drags and the canvas's cursor choice.
namespace rotatedHandles {

/// The compass direction `name` ("n", "ne" ... "nw") turned by `degrees` clockwise, in steps of
/// 45 degrees; an unknown name is returned as it is.
QString rotatedCursorDirection(const QString &name, double degrees);

/// The resize axis `name` ("ns", "nesw", "ew", "nwse") turned by `degrees` clockwise, in steps of
/// 45 degrees; an unknown name is returned as it is.
QString rotatedCursorAxis(const QString &name, double degrees);

/// How far the unturned origin of a graphic turned by `degrees` about its centre must move so
/// that the corner opposite the dragged one stays in place, when its width grows by `dx` and the
/// dragged horizontal edge moves by `edgeShift` from a size of (`width`, `height`).
QPointF rotatedResizeOffset(double width, double height, double dx, double edgeShift, double degrees);

} // namespace rotatedHandles
