// The watermark quick tour's animation: a pointer picks up a watermark on a photo, drags it into
// the opposite corner and makes it larger by its corner handle. Drawn in points and written at
// one and two pixels per point; the frames are shown 30 ms each.
#include "QuickTourArtwork.h"

#include "AnimatedGif.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The scene is 320 × 200 points, so @2x frames are 640 × 400 pixels; 100 frames at 30 ms make a
// 3-second loop.
constexpr QSize sceneSize(320, 200);
constexpr int frameCount = 100;
constexpr int frameDelayMs = 30;

const QRectF photo(20, 12, 280, 176);
const QSizeF markSize(96, 26);
const QColor selectionBlue(9, 128, 255);

// The story, in frames: the pointer comes to the mark, clicks it, drags it across, goes to its
// corner handle, enlarges it, and rests until the loop starts over.
constexpr int clickFrame = 16;
constexpr int dragEndFrame = 50;
constexpr int handleReachedFrame = 60;
constexpr int resizeEndFrame = 82;
// Fully enlarged, the mark is 134.4 × 36.4 points.
constexpr double largestScale = 1.4;

// The pointer starts just below the scene's bottom edge, so it comes into view during the
// approach.
const QPointF pointerStart(310, 204);
const QPointF markStart(photo.left() + 16, photo.bottom() - 16 - markSize.height());
// markEnd is set for the enlarged size, so after resizing the mark keeps a 16-point margin inside
// the photo's right and bottom edges, e.g. x = 300 - 16 - 134.4 = 149.6.
const QPointF markEnd(photo.right() - 16 - markSize.width() * largestScale,
    photo.bottom() - 16 - markSize.height() * largestScale);

// Maps the frame from [from, to] onto 0–1, clamped outside that span, then eases it; halfway gives
// 0.5 and a quarter gives 0.15625. `from` and `to` must differ.
double progress(int frame, int from, int to)
{
    const double t = std::clamp(double(frame - from) / double(to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t); // eased in and out
}

QPointF mix(QPointF a, QPointF b, double t)
{
    return a + (b - a) * t;
}

struct SceneState
{
    QRectF mark;
    bool selected = false;
    QPointF pointer;
    bool pressed = false;
};

// Everything is derived from the frame number alone, so frames can be drawn in any order; because
// progress clamps, the mark's position and scale hold still before and after their spans.
SceneState sceneAt(int frame)
{
    SceneState state;
    const QPointF topLeft = mix(markStart, markEnd, progress(frame, clickFrame, dragEndFrame));
    const double scale = 1.0 + (largestScale - 1.0) * progress(frame, handleReachedFrame, resizeEndFrame);
    state.mark = QRectF(topLeft, markSize * scale);
    state.selected = frame >= clickFrame;
    // The grip is where the pointer holds the mark, as an offset from its top-left: (43.2, 15.6).
    const QPointF grip(markSize.width() * 0.45, markSize.height() * 0.6);
    if (frame < clickFrame) {
        // The approach ends two frames before the click, so the pointer rests on the mark briefly
        // before it is pressed.
        state.pointer = mix(pointerStart, markStart + grip, progress(frame, 0, clickFrame - 2));
    } else if (frame <= dragEndFrame) {
        state.pointer = topLeft + grip;
        state.pressed = true;
    } else if (frame <= handleReachedFrame) {
        // The pointer glides from the grip to the bottom-right corner; the mark is still unscaled
        // here because scaling starts at handleReachedFrame.
        state.pointer = mix(
            markEnd + grip, state.mark.bottomRight(), progress(frame, dragEndFrame + 2, handleReachedFrame));
    } else if (frame <= resizeEndFrame) {
        state.pointer = state.mark.bottomRight();
        state.pressed = true;
    } else {
        // After the resize the pointer drifts 8 points right and 10 down off the handle and
        // reaches that spot on the last frame.
        state.pointer = mix(state.mark.bottomRight(), state.mark.bottomRight() + QPointF(8, 10),
            progress(frame, resizeEndFrame, frameCount - 1));
    }
    return state;
}

// Clips to the rounded photo so the sky and hills need no trimming; save and restore drop the clip
// before the mark is drawn over it.
void drawPhoto(QPainter &painter)
{
    QPainterPath frame;
    frame.addRoundedRect(photo, 6, 6);
    painter.save();
    painter.setClipPath(frame);
    painter.fillRect(photo, QColor(150, 196, 236));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 214, 92));
    painter.drawEllipse(QPointF(photo.right() - 52, photo.top() + 40), 15, 15);
    QPainterPath farHills;
    farHills.moveTo(photo.left(), photo.bottom() - 70);
    farHills.cubicTo(photo.left() + 60, photo.bottom() - 120, photo.left() + 120, photo.bottom() - 100,
        photo.center().x() + 20, photo.bottom() - 80);
    farHills.cubicTo(photo.center().x() + 80, photo.bottom() - 60, photo.right() - 40, photo.bottom() - 110,
        photo.right(), photo.bottom() - 90);
    farHills.lineTo(photo.bottomRight());
    farHills.lineTo(photo.bottomLeft());
    painter.setBrush(QColor(104, 158, 116));
    painter.drawPath(farHills);
    QPainterPath nearHills;
    nearHills.moveTo(photo.left(), photo.bottom() - 36);
    nearHills.cubicTo(photo.left() + 90, photo.bottom() - 70, photo.center().x(), photo.bottom() - 30,
        photo.right(), photo.bottom() - 52);
    nearHills.lineTo(photo.bottomRight());
    nearHills.lineTo(photo.bottomLeft());
    painter.setBrush(QColor(62, 112, 78));
    painter.drawPath(nearHills);
    painter.restore();
}

/// A text watermark: a copyright sign and two strokes that stand for its words.
void drawMark(QPainter &painter, const QRectF &mark)
{
    // `unit` grows with the mark, from 1 at the start to 1.4 fully enlarged, so every inner
    // measure scales with it.
    const double unit = mark.height() / markSize.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawRoundedRect(mark, 5 * unit, 5 * unit);
    const QPointF sign(mark.left() + 14 * unit, mark.center().y());
    painter.setPen(QPen(QColor(40, 40, 40), 2 * unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(sign, 7 * unit, 7 * unit);
    painter.drawArc(QRectF(sign - QPointF(3.2, 3.2) * unit, QSizeF(6.4, 6.4) * unit), 45 * 16, 270 * 16);
    painter.setPen(QPen(QColor(40, 40, 40), 3.2 * unit, Qt::SolidLine, Qt::RoundCap));
    const double textLeft = mark.left() + 28 * unit;
    painter.drawLine(QPointF(textLeft, mark.center().y() - 3.5 * unit),
        QPointF(mark.right() - 10 * unit, mark.center().y() - 3.5 * unit));
    painter.drawLine(QPointF(textLeft, mark.center().y() + 4 * unit),
        QPointF(mark.right() - 28 * unit, mark.center().y() + 4 * unit));
}

void drawSelection(QPainter &painter, const QRectF &mark)
{
    // The outline stands 3 points off the mark, and 7-point white handles are centred on its
    // corners, so the bottom-right handle lies 3 points beyond the corner the pointer holds.
    const QRectF outline = mark.adjusted(-3, -3, 3, 3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(selectionBlue, 1.5));
    painter.drawRect(outline);
    painter.setPen(QPen(selectionBlue, 1.5));
    painter.setBrush(Qt::white);
    for (const QPointF &corner :
        {outline.topLeft(), outline.topRight(), outline.bottomLeft(), outline.bottomRight()})
        painter.drawRect(QRectF(corner - QPointF(3.5, 3.5), QSizeF(7, 7)));
}

/// An arrow pointer with its tip at `tip`; a pressed pointer is drawn a little smaller.
void drawPointer(QPainter &painter, QPointF tip, bool pressed)
{
    // The points are offsets from the tip, so scaling them by 0.9 when pressed shrinks the arrow
    // while its tip stays where it is.
    const double size = pressed ? 0.9 : 1.0;
    QPainterPath arrow;
    const QPointF points[] = {
        {0, 0}, {0, 17}, {4.2, 13.2}, {7, 19.5}, {9.8, 18.3}, {7.1, 12.2}, {12.5, 12.2}};
    arrow.moveTo(tip + points[0] * size);
    for (const QPointF &point : points)
        arrow.lineTo(tip + point * size);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(20, 20, 20));
    painter.drawPath(arrow);
}

QImage tourFrame(int frame, int pixelsPerPoint)
{
    // RGBA8888 gives the four 8-bit bands that writeAnimatedGif hands to libvips; the white fill
    // shows around the photo's rounded corners.
    QImage image(sceneSize * pixelsPerPoint, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    drawPhoto(painter);
    const SceneState state = sceneAt(frame);
    drawMark(painter, state.mark);
    if (state.selected)
        drawSelection(painter, state.mark);
    drawPointer(painter, state.pointer, state.pressed);
    return image;
}

} // namespace

bool writeQuickTourAnimations(const QString &folder)
{
    bool ok = true;
    for (int pixelsPerPoint : {1, 2}) {
        QList<QImage> frames;
        for (int frame = 0; frame < frameCount; ++frame)
            frames << tourFrame(frame, pixelsPerPoint);
        const QString name = pixelsPerPoint == 1 ? QStringLiteral("editWatermarkTour.gif")
                                                 : QStringLiteral("editWatermarkTour@2x.gif");
        // The write runs before `&& ok`, so a failure at 1x still lets the @2x GIF be written.
        ok = writeAnimatedGif(frames, frameDelayMs, QDir(folder).filePath(name)) && ok;
    }
    return ok;
}
