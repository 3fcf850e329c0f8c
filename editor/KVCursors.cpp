/*
 * Supplies the cursors for a graphic's rotation and resize handles. A cursor is built from the
 * application image "<name>-<axis>" with its hot spot in the middle, and kept in a static cache
 * keyed by name, axis and palette darkness. When the image is missing, "rotate" with a compass
 * direction and "resize" with an axis fall back to symbols drawn here by `standIn`. Any other
 * missing name yields no cursor.
 */
#include "editor/KVCursors.h"

#include "controls/KVImages.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStringList>

#include <cmath>

namespace {

// Compass directions as angles clockwise from east, in degrees (y grows downwards).
std::optional<double> directionAngle(const QString &direction)
{
    // Dereferencing a QHash iterator gives its value, so the optional holds the angle. A direction
    // outside these eight, including different letter case, gives nullopt.
    static const QHash<QString, double> angles {
        {"e", 0}, {"se", 45}, {"s", 90}, {"sw", 135}, {"w", 180}, {"nw", 225}, {"n", 270}, {"ne", 315}};
    const auto found = angles.find(direction);
    return found == angles.end() ? std::nullopt : std::optional(*found);
}

std::optional<double> axisAngle(const QString &axis)
{
    static const QHash<QString, double> angles {{"ew", 0}, {"nwse", 45}, {"ns", 90}, {"nesw", 135}};
    const auto found = angles.find(axis);
    return found == angles.end() ? std::nullopt : std::optional(*found);
}

void drawArrowHead(QPainterPath &path, const QPointF &tip, double towardsDegrees)
{
    const double t = towardsDegrees * M_PI / 180;
    // The head is a triangle whose tip points along `towardsDegrees`. Its base is 5 units back
    // from the tip and 8 units wide (±4 sideways).
    const QPointF back(-std::cos(t) * 5, -std::sin(t) * 5);
    const QPointF side(-std::sin(t) * 4, std::cos(t) * 4);
    path.moveTo(tip);
    path.lineTo(tip + back + side);
    path.lineTo(tip + back - side);
    path.closeSubpath();
}

// A black symbol with a white rim on a 24-point square, drawn at twice the resolution.
QPixmap standIn(const std::function<void(QPainterPath &)> &shape)
{
    // 48x48 pixels with the painter scaled by 2 lets the shapes be drawn in 24-unit coordinates. A
    // device pixel ratio of 2 later makes the pixmap 24x24 logical points.
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    QPainterPath path;
    shape(path);
    // The wide white stroke goes down first and the narrow black stroke and fill over it, so only
    // a white rim shows around the black symbol.
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

// A double arrow along the axis.
QPixmap resizeStandIn(double degrees)
{
    return standIn([degrees](QPainterPath &path) {
        const double t = degrees * M_PI / 180;
        const QPointF centre(12, 12);
        // The shaft is 16 long through the centre, with a head at each end pointing outward.
        const QPointF reach(std::cos(t) * 8, std::sin(t) * 8);
        path.moveTo(centre - reach);
        path.lineTo(centre + reach);
        drawArrowHead(path, centre + reach, degrees);
        drawArrowHead(path, centre - reach, degrees + 180);
    });
}

// A quarter arc around the corner that points in the direction, with arrows at both ends.
QPixmap rotateStandIn(double degrees)
{
    return standIn([degrees](QPainterPath &path) {
        const QPointF centre(12, 12);
        const double radius = 7;
        // The arc spans 90 degrees centred on the direction and is sampled every 5 degrees. For
        // "ne" (315) it runs from 270 to 360.
        const double start = degrees - 45;
        const double end = degrees + 45;
        const auto at = [&](double a) {
            return centre + QPointF(std::cos(a * M_PI / 180) * radius, std::sin(a * M_PI / 180) * radius);
        };
        path.moveTo(at(start));
        for (double a = start; a <= end; a += 5)
            path.lineTo(at(a));
        QPainterPath heads;
        // Adding 90 or subtracting 90 gives the tangent at each end, so the heads point away from
        // the arc in y-down coordinates. They go into a separate path so that they are not joined
        // to the arc's stroke.
        drawArrowHead(heads, at(end), end + 90);
        drawArrowHead(heads, at(start), start - 90);
        path.addPath(heads);
    });
}

} // namespace

namespace KVCursors {

std::optional<QCursor> cursorWithName(const QString &name, const QString &axis)
{
    static QHash<QString, QCursor> cache;
    const QString resource = QStringLiteral("%1-%2").arg(name, axis);
    // The palette's darkness is part of the key, so switching between light and dark builds and
    // caches another cursor. Entries are never removed.
    const QString key =
        resource + (KVImages::paletteIsDark() ? QStringLiteral("/dark") : QStringLiteral("/light"));
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QPixmap pixmap = KVImages::named(resource);
    if (pixmap.isNull()) {
        // Only a missing image leads here. Unknown names or axes return before anything is cached,
        // so they are tried again on each call.
        if (name == QStringLiteral("rotate") && directionAngle(axis))
            pixmap = rotateStandIn(*directionAngle(axis));
        else if (name == QStringLiteral("resize") && axisAngle(axis))
            pixmap = resizeStandIn(*axisAngle(axis));
        else
            return std::nullopt;
    }
    const QSizeF size = pixmap.deviceIndependentSize();
    // The hot spot is taken in logical points, so for the drawn 24x24 symbols it falls at (12,12).
    const QCursor cursor(pixmap, int(size.width() * 0.5), int(size.height() * 0.5));
    cache.insert(key, cursor);
    return cursor;
}

std::optional<QCursor> rotationCursorWithAxis(const QString &axis)
{
    return cursorWithName(QStringLiteral("rotate"), axis);
}

std::optional<QCursor> resizeCursorWithAxis(const QString &axis)
{
    return cursorWithName(QStringLiteral("resize"), axis);
}

} // namespace KVCursors
