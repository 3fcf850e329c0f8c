#pragma once

#include <QCursor>
#include <QString>

#include <optional>

/// The rotation and resize cursors shown over a selected graphic's handles, from the
/// application's images "rotate-<direction>" ("n", "ne" ... "nw") and "resize-<axis>" ("ns",
/// "nesw", "ew", "nwse"), with the hot spot in the middle. A name whose image is missing from the
/// resources is drawn here instead.
namespace KVCursors {

/// The cursor of the image "<name>-<axis>"; none when there is no such image.
std::optional<QCursor> cursorWithName(const QString &name, const QString &axis);
std::optional<QCursor> rotationCursorWithAxis(const QString &axis);
std::optional<QCursor> resizeCursorWithAxis(const QString &axis);

} // namespace KVCursors
