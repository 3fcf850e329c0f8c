// The application's own control artwork: button and pop-up pieces, small icons, cursors and the
// preview's placeholders. Every image is drawn here in code, for the dark and the light palette, at
// one and two pixels per point.
#include "ControlArtwork.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Only the type icons, the resize-type icons and the sidebar icon read it; every other drawing
// comes out the same in both folders.
enum class Palette { Dark, Light };

using Drawing = std::function<void(QPainter &, Palette)>;

// One named image: `draw` paints it in point coordinates within `size`, and render scales the
// painter so the same drawing serves 1x and @2x.
struct Artwork
{
    QString name;
    QSize size; // in points
    Drawing draw;
};

const QColor blue(59, 153, 252);
const QColor white(255, 255, 255);

QColor grey(int value, int alpha = 255)
{
    return QColor(value, value, value, alpha);
}

// Draws one artwork at `scale` pixels per point on a transparent premultiplied image, e.g. a 22 ×
// 22 piece at scale 2 becomes 44 × 44 pixels, with every coordinate doubled by the painter's
// scale.
QImage render(const Artwork &art, Palette palette, int scale)
{
    QImage image(art.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    art.draw(painter, palette);
    return image;
}

// ---- three-part pieces -------------------------------------------------------------------------

enum class Piece { Left, Center, Right };

// Colours of one button state: the body gradient runs from `top` at y 0 to `bottom` at the
// button's full height, and `border` strokes the outline.
struct Face
{
    QColor top, bottom, border;
};

/// One piece of a rounded button of `height` whose caps are `cap` wide: the piece is cut from a
/// wide button drawn with its left edge, middle or right edge in view.
Drawing buttonPiece(Piece piece, int cap, int height, Face face, int extraRight = 0)
{
    // The virtual button is three caps wide, plus `extraRight`, and each piece's image is one cap
    // wide, so shifting x picks the third in view; e.g. cap 6 gives width 18, and Left draws at x
    // 0, Center at -6, Right at -12.
    return [=](QPainter &painter, Palette) {
        const qreal width = 3 * cap + extraRight;
        qreal x = 0;
        if (piece == Piece::Center)
            x = -cap;
        else if (piece == Piece::Right)
            x = -(width - cap - extraRight);
        // The half-point inset puts 1-point strokes on pixel centres; the body stops 2 points
        // short of the bottom so the shadow drawn 1 point lower still fits in the image.
        const QRectF body(x + 0.5, 0.5, width - 1, height - 2);
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, face.top);
        gradient.setColorAt(1, face.bottom);
        QPainterPath path;
        path.addRoundedRect(body, 4, 4);
        // A soft lower edge that lifts the button off its bar.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 70));
        // The shadow is the same outline one point lower, painted first so the face covers all of
        // it but the bottom sliver.
        painter.drawPath(path.translated(0, 1));
        painter.setBrush(gradient);
        painter.setPen(QPen(face.border, 1));
        painter.drawPath(path);
        // A faint highlight just inside the top edge, inset 4 points from each end to stay clear
        // of the rounded corners.
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
        painter.drawLine(QPointF(x + 4, 1.5), QPointF(x + width - 4, 1.5));
    };
}

// Appends the Left, Center and Right pieces of one button state, named prefix + piece + suffix,
// e.g. btnOption + Center + Pressed; all three images are `cap` wide.
void addThreePart(QList<Artwork> &art, const QString &prefix, const QString &suffix, int cap, int height,
    Face face, const QString &rightName = QStringLiteral("Right"))
{
    art.append({prefix + QStringLiteral("Left") + suffix, {cap, height},
        buttonPiece(Piece::Left, cap, height, face)});
    art.append({prefix + QStringLiteral("Center") + suffix, {cap, height},
        buttonPiece(Piece::Center, cap, height, face)});
    art.append({prefix + rightName + suffix, {cap, height}, buttonPiece(Piece::Right, cap, height, face)});
}

/// The right piece of the option pop-ups: the cap with the up and down chevrons in it.
Drawing popUpRight(int width, int height, Face face)
{
    // Draws a Right piece whose cap is the whole image width, then a dark divider at x 2.5 and the
    // chevron pair centred in the space right of it; e.g. width 20 and height 22 put the centre at
    // (11.25, 10.5).
    return [=](QPainter &painter, Palette palette) {
        buttonPiece(Piece::Right, width, height, face)(painter, palette);
        painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
        painter.drawLine(QPointF(2.5, 4), QPointF(2.5, height - 5));
        painter.setPen(QPen(white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const qreal cx = 2.5 + (width - 2.5) / 2.0;
        const qreal cy = (height - 1) / 2.0;
        // The chevrons reach 3 points to each side and 5 above and below the centre, pointing up
        // and down away from it.
        painter.drawPolyline(QPolygonF({{cx - 3, cy - 2}, {cx, cy - 5}, {cx + 3, cy - 2}}));
        painter.drawPolyline(QPolygonF({{cx - 3, cy + 2}, {cx, cy + 5}, {cx + 3, cy + 2}}));
    };
}

// ---- small buttons and icons -------------------------------------------------------------------

Drawing comboButton(bool pressed)
{
    // 22 × 22 with a transparent strip of 4 on the right: the box draws it 4 points past its end.
    return [=](QPainter &painter, Palette) {
        // The body spans x 0.5 to 17.5, and the 1.5 top offset leaves the rounded box one point
        // below the image's top; the chevron is centred on x 9 within it.
        const QRectF body(0.5, 1.5, 17, 19);
        painter.setPen(QPen(grey(22), 1));
        painter.setBrush(pressed ? grey(88) : grey(62));
        painter.drawRoundedRect(body, 3, 3);
        painter.setPen(QPen(white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({{5.5, 9.5}, {9, 13}, {12.5, 9.5}}));
    };
}

// The well's 44 × 22 face has a blue border while pressed; the inner rectangle is only outlined,
// so its inside keeps the body's grey.
Drawing colorWell(bool pressed)
{
    return [=](QPainter &painter, Palette) {
        const QRectF body(0.5, 0.5, 43, 21);
        painter.setPen(QPen(pressed ? blue : grey(20), 1));
        painter.setBrush(pressed ? grey(96) : grey(70));
        painter.drawRoundedRect(body, 3, 3);
        painter.setPen(QPen(QColor(0, 0, 0, 190), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(4.5, 3.5, 35, 15));
    };
}

// The face is blue when on and grey 62 when off; pressed, blue turns darker while the off grey
// turns lighter (86). The U and its underline are white when on and light grey when off.
Drawing underlineButton(bool on, bool pressed)
{
    return [=](QPainter &painter, Palette) {
        const QRectF body(0.5, 0.5, 21, 21);
        QColor face = on ? blue : grey(62);
        if (pressed)
            face = on ? blue.darker(125) : grey(86);
        painter.setPen(QPen(grey(20), 1));
        painter.setBrush(face);
        painter.drawRoundedRect(body, 3, 3);
        // The font is asked for by family name; if it is not installed, Qt substitutes another, so
        // the letter's shape depends on the installed fonts.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(on ? white : grey(225));
        painter.drawText(QRectF(0, 1, 22, 17), Qt::AlignCenter, QStringLiteral("U"));
        // The underline uses the text pen, so it has the U's colour; it sits at y 17.5, just below
        // the letter's box.
        painter.drawLine(QPointF(7, 17.5), QPointF(15, 17.5));
    };
}

/// A 22-point square button face of the watermark panels: blue while on, grey otherwise, darker
/// while pressed, with `glyph` drawn in white (light grey when off) over it.
Drawing panelToggle(bool on, bool pressed, const std::function<void(QPainter &)> &glyph)
{
    // The pen is set before `glyph` runs, so each glyph strokes in the on or off colour at width
    // 1.4 unless it changes the pen itself.
    return [=](QPainter &painter, Palette) {
        QColor face = on ? blue : grey(62);
        if (pressed)
            face = on ? blue.darker(125) : grey(86);
        painter.setPen(QPen(grey(20), 1));
        painter.setBrush(face);
        painter.drawRoundedRect(QRectF(0.5, 0.5, 21, 21), 3, 3);
        painter.setPen(QPen(on ? white : grey(225), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        glyph(painter);
    };
}

/// A photo frame with a smaller box in its corner and an arrow growing it: size follows the photo.
void proportionsGlyph(QPainter &painter)
{
    // The filled corner box takes the pen's colour as its brush, so it follows the colour
    // panelToggle set; the brush is cleared again before the arrow.
    painter.drawRect(QRectF(5, 5, 12, 12));
    const QPen pen = painter.pen();
    painter.setBrush(pen.color());
    painter.drawRect(QRectF(5, 12, 5, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(11, 11), QPointF(15, 7));
    painter.drawPolyline(QPolygonF({{12, 7}, {15, 7}, {15, 10}}));
}

/// Two links of a chain: width and height stay together.
void constrainGlyph(QPainter &painter)
{
    // Save and restore keep the rotation out of the painter's later state; the two 9 × 5 links
    // overlap by 2 points around the button's centre (11, 11) and are turned 45°
    // counter-clockwise.
    painter.save();
    painter.translate(11, 11);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-8, -2.5, 9, 5), 2.5, 2.5);
    painter.drawRoundedRect(QRectF(-1, -2.5, 9, 5), 2.5, 2.5);
    painter.restore();
}

/// A waste bin.
void deleteGlyph(QPainter &painter)
{
    painter.drawLine(QPointF(6, 7), QPointF(16, 7));
    painter.drawLine(QPointF(9.5, 5), QPointF(12.5, 5));
    painter.drawPolyline(QPolygonF({{7.5, 8.5}, {8.5, 17}, {13.5, 17}, {14.5, 8.5}}));
}

/// A plus sign.
void addGlyph(QPainter &painter)
{
    // Both strokes cross at (11, 11), the middle of the 22-point button.
    painter.drawLine(QPointF(11, 6.5), QPointF(11, 15.5));
    painter.drawLine(QPointF(6.5, 11), QPointF(15.5, 11));
}

QColor iconGrey(Palette palette)
{
    // Dark icons stand on the menus of each palette; in a dark palette they must still read.
    return palette == Palette::Dark ? grey(205) : grey(64);
}

using Glyph = std::function<void(QPainter &, const QColor &)>;

// Draws a bold serif T centred in the 16-point icon, in the colour typeIcon passes in.
void textGlyph(QPainter &painter, const QColor &color)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("T"));
}

void imageGlyph(QPainter &painter, const QColor &color)
{
    painter.setPen(QPen(color, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF({{3, 12}, {6.5, 7}, {9, 10}, {10.5, 8.5}, {13, 12}}));
    painter.drawEllipse(QPointF(11, 5.5), 1.3, 1.3);
}

void datestampGlyph(QPainter &painter, const QColor &color)
{
    painter.setPen(QPen(color, 1.3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1.5, 3, 13, 11.5), 1.5, 1.5);
    painter.drawLine(QPointF(1.5, 6.5), QPointF(14.5, 6.5));
    painter.drawLine(QPointF(5, 1.5), QPointF(5, 4.5));
    painter.drawLine(QPointF(11, 1.5), QPointF(11, 4.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A 3 × 2 grid of 2-point day squares, 3 points apart: columns at x 4, 7 and 10, rows at y 8.5
    // and 11.5.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawRect(QRectF(4 + column * 3, 8.5 + row * 3, 2, 2));
}

void scriptGlyph(QPainter &painter, const QColor &color)
{
    // A tiled pattern of small marks across the picture.
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap));
    // Three rows 4.5 points apart, with odd rows shifted 3 points; row 0 draws strokes at x 1.5
    // and 7.5, row 1 at 4.5 and 10.5, and the loop stops before x 13.
    for (int row = 0; row < 3; ++row) {
        const qreal y = 3.5 + row * 4.5;
        const qreal shift = (row % 2) * 3;
        for (qreal x = 1.5 + shift; x < 13; x += 6)
            painter.drawLine(QPointF(x, y + 1.5), QPointF(x + 3, y - 1.5));
    }
}

// The Light variants are white in both palettes; only the Dark variants take iconGrey and so
// differ between the two folders.
Drawing typeIcon(Glyph glyph, bool lightName)
{
    return [=](QPainter &painter, Palette palette) { glyph(painter, lightName ? white : iconGrey(palette)); };
}

// Resize-type icons: a frame with arrows along the side (or sides) that the type fixes.
void arrow(QPainter &painter, QPointF from, QPointF to)
{
    painter.drawLine(from, to);
    // d is the unit vector along the shaft and n is its perpendicular; from and to must differ,
    // since their distance is a divisor.
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    for (const QPointF &tip : {from, to}) {
        // Each barb runs 2.5 points back along the shaft and 2.2 points out to each side, so both
        // heads point outwards.
        const QPointF back = (tip == from ? d : -d) * 2.5;
        painter.drawLine(tip, tip + back + n * 2.2);
        painter.drawLine(tip, tip + back - n * 2.2);
    }
}

// The active variant is blue in both palettes; the inactive grey is lighter in the dark palette.
// Each frame is trimmed by 3 points on the side that carries an arrow, e.g. the width icon's frame
// starts at y 8.5 under its arrow at y 3.
Drawing resizeTypeIcon(int type, bool active)
{
    return [=](QPainter &painter, Palette palette) {
        const QColor color = active ? blue : (palette == Palette::Dark ? grey(165) : grey(95));
        painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QRectF frame(5.5, 5.5, 13, 13);
        switch (type) {
        case 0: // width
            painter.drawRect(frame.adjusted(0, 3, 0, 0));
            arrow(painter, {5.5, 3}, {18.5, 3});
            break;
        case 1: // height
            painter.drawRect(frame.adjusted(0, 0, -3, 0));
            arrow(painter, {20.5, 5.5}, {20.5, 18.5});
            break;
        case 2: { // percentage
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPixelSize(14);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("%"));
            break;
        }
        case 3: // free size
            painter.drawRect(frame.adjusted(0, 3, -3, 0));
            arrow(painter, {5.5, 3}, {15.5, 3});
            arrow(painter, {20.5, 8.5}, {20.5, 18.5});
            break;
        default: // maximum size
            painter.drawRect(frame.adjusted(2, 2, -2, -2));
            arrow(painter, {3, 21}, {21, 3});
            break;
        }
    };
}

// ---- cursors -----------------------------------------------------------------------------------

void outlined(QPainter &painter, const QPainterPath &path)
{
    // Strokes the path twice, a 3.6-wide black line under a 1.6-wide white one, which leaves a
    // 1-point black rim on each side of the white.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

// An open V whose point is `tip` and whose arms reach 4 points back along `direction` and 4 to
// each side; `direction` needs no unit length but must not be zero.
QPainterPath arrowHead(QPointF tip, QPointF direction)
{
    const QPointF d = direction / std::hypot(direction.x(), direction.y());
    const QPointF n(-d.y(), d.x());
    QPainterPath head;
    head.moveTo(tip - d * 4 + n * 4);
    head.lineTo(tip);
    head.lineTo(tip - d * 4 - n * 4);
    return head;
}

/// A curved double arrow round the corner or side that `angle` (degrees, 0 = east, clockwise on
/// screen) points to; the hot spot is the centre.
Drawing rotateCursor(qreal angle)
{
    // Rotation is about the image centre (12, 12), so one drawing serves all eight compass
    // directions.
    return [=](QPainter &painter, Palette) {
        painter.translate(12, 12);
        painter.rotate(angle);
        // The arc bulges outwards, towards +x, and its middle sits on the hot spot.
        painter.translate(-6.5, 0);
        QPainterPath path;
        const QRectF circle(-9, -9, 18, 18);
        // The arc has a 9-point radius and runs from 55° to -55°, a clockwise sweep through east,
        // since Qt's arc angles count counter-clockwise.
        path.arcMoveTo(circle, 55);
        path.arcTo(circle, 55, -110);
        const qreal a1 = qDegreesToRadians(55.0), a2 = qDegreesToRadians(-55.0);
        // y is negated because arc angles turn counter-clockwise while screen y grows downwards;
        // each head direction is the arc's tangent, pointing away from the arc at its end.
        const QPointF start(9 * std::cos(a1), -9 * std::sin(a1));
        const QPointF end(9 * std::cos(a2), -9 * std::sin(a2));
        path.addPath(arrowHead(start, QPointF(-std::sin(a1), -std::cos(a1))));
        path.addPath(arrowHead(end, QPointF(std::sin(a2), std::cos(a2))));
        outlined(painter, path);
    };
}

// A straight double arrow along x, turned clockwise about the centre: 0 gives east–west, 90
// north–south, and 45 the north-west to south-east diagonal.
Drawing resizeCursor(qreal angle)
{
    return [=](QPainter &painter, Palette) {
        painter.translate(12, 12);
        painter.rotate(angle);
        QPainterPath path;
        path.moveTo(-8, 0);
        path.lineTo(8, 0);
        path.addPath(arrowHead({9, 0}, {1, 0}));
        path.addPath(arrowHead({-9, 0}, {-1, 0}));
        outlined(painter, path);
    };
}

// ---- placeholders and the sidebar icon ---------------------------------------------------------

void emptyPhoto(QPainter &painter, Palette)
{
    // A quiet picture frame for the preview while no photo is chosen.
    const QRectF frame(0.5, 0.5, 479, 319);
    // Fills the 480 × 320 image edge to edge with a frame, a sun disc and one closed hill outline
    // from the bottom-left corner to the bottom-right.
    painter.setPen(QPen(grey(78), 1));
    painter.setBrush(grey(52));
    painter.drawRect(frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey(70));
    painter.drawEllipse(QPointF(340, 100), 30, 30);
    QPainterPath hills;
    hills.moveTo(1, 319);
    hills.lineTo(150, 150);
    hills.lineTo(250, 250);
    hills.lineTo(320, 185);
    hills.lineTo(479, 319);
    hills.closeSubpath();
    painter.setBrush(grey(64));
    painter.drawPath(hills);
}

void watermarkPlaceholder(QPainter &painter, Palette)
{
    // "Your logo here": a rounded plate with a star, half transparent so the photo shows through.
    painter.setPen(QPen(QColor(255, 255, 255, 200), 3, Qt::DashLine));
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawRoundedRect(QRectF(4, 4, 152, 152), 16, 16);
    QPainterPath star;
    // Ten points at alternating radii 50 and 22, 36° apart and starting straight up at -90°, make
    // a five-pointed star centred at (80, 82).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? 22 : 50;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF p(80 + radius * std::cos(a), 82 + radius * std::sin(a));
        // The first point starts the path and each later one extends it.
        i ? star.lineTo(p) : star.moveTo(p);
    }
    star.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawPath(star);
}

void sidebarIcon(QPainter &painter, Palette palette)
{
    // The outline of an 18 × 14 panel with its left strip filled, in a grey that is lighter in the
    // dark palette.
    const QColor color = palette == Palette::Dark ? grey(150) : grey(90);
    painter.setPen(QPen(color, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.6, 0.6, 16.8, 12.8), 2, 2);
    painter.setBrush(color);
    painter.drawRect(QRectF(0.6, 0.6, 5.5, 12.8));
}

// Builds the full list on each call; writeControlArtwork calls it once per palette. Names become
// file names, so two entries with one name would write the same file.
QList<Artwork> artworks()
{
    QList<Artwork> art;
    // Gallery buttons: 28 points high, drawn on the bar's grey 41.
    const Face primary {QColor(77, 167, 255), QColor(40, 130, 235), QColor(16, 84, 170)};
    const Face primaryPressed {QColor(40, 125, 220), QColor(28, 100, 195), QColor(12, 64, 140)};
    const Face disabled {grey(72), grey(64), grey(34)};
    const Face secondary {grey(104), grey(86), grey(24)};
    const Face secondaryPressed {grey(74), grey(66), grey(20)};
    // Gallery buttons use 6-point caps, so each of the three pieces is a 6 × 28 image.
    addThreePart(art, QStringLiteral("btnGalleryPrimary"), QString(), 6, 28, primary);
    addThreePart(art, QStringLiteral("btnGalleryPrimary"), QStringLiteral("Pressed"), 6, 28, primaryPressed);
    addThreePart(art, QStringLiteral("btnGalleryPrimary"), QStringLiteral("Disabled"), 6, 28, disabled);
    addThreePart(art, QStringLiteral("btnGallerySecondary"), QString(), 6, 28, secondary);
    addThreePart(
        art, QStringLiteral("btnGallerySecondary"), QStringLiteral("Pressed"), 6, 28, secondaryPressed);

    // Option buttons and pop-ups of the sidebar: 22 points high on the sidebar's grey 30.
    const Face option {grey(78), grey(64), grey(18)};
    const Face optionPressed {grey(98), grey(86), grey(18)};
    addThreePart(art, QStringLiteral("btnOption"), QString(), 6, 22, option);
    addThreePart(art, QStringLiteral("btnOption"), QStringLiteral("Pressed"), 6, 22, optionPressed);
    // The pop-up's right piece is a full 20-point cap, wider than the 6-point caps of the
    // btnOption pieces.
    art.append({QStringLiteral("btnOptionPopupRight"), {20, 22}, popUpRight(20, 22, option)});
    art.append({QStringLiteral("btnOptionPopupRightPressed"), {20, 22}, popUpRight(20, 22, optionPressed)});

    art.append({QStringLiteral("btnComboboxOption"), {22, 22}, comboButton(false)});
    art.append({QStringLiteral("btnComboboxOptionPressed"), {22, 22}, comboButton(true)});
    art.append({QStringLiteral("btnWmColorWell"), {44, 22}, colorWell(false)});
    art.append({QStringLiteral("btnWmColorWellPressed"), {44, 22}, colorWell(true)});
    art.append({QStringLiteral("btnWmUnderlineOn"), {22, 22}, underlineButton(true, false)});
    art.append({QStringLiteral("btnWmUnderlineOnPressed"), {22, 22}, underlineButton(true, true)});
    art.append({QStringLiteral("btnWmUnderlineOff"), {22, 22}, underlineButton(false, false)});
    art.append({QStringLiteral("btnWmUnderlineOffPressed"), {22, 22}, underlineButton(false, true)});

    // Each toggle glyph yields four images: On, OnPressed, Off and OffPressed.
    const std::pair<const char *, void (*)(QPainter &)> toggles[] = {
        {"btnWmProportions", proportionsGlyph}, {"btnWmConstrain", constrainGlyph}};
    for (const auto &[name, glyph] : toggles) {
        for (bool on : {true, false}) {
            for (bool pressed : {false, true}) {
                art.append({QStringLiteral("%1%2%3").arg(QLatin1String(name),
                                on ? QStringLiteral("On") : QStringLiteral("Off"),
                                pressed ? QStringLiteral("Pressed") : QString()),
                    {22, 22}, panelToggle(on, pressed, glyph)});
            }
        }
    }
    // Delete and add are only drawn off, so each has just a normal and a pressed image.
    art.append({QStringLiteral("btnWmDelete"), {22, 22}, panelToggle(false, false, deleteGlyph)});
    art.append({QStringLiteral("btnWmDeletePressed"), {22, 22}, panelToggle(false, true, deleteGlyph)});
    art.append({QStringLiteral("btnWmAdd"), {22, 22}, panelToggle(false, false, addGlyph)});
    art.append({QStringLiteral("btnWmAddPressed"), {22, 22}, panelToggle(false, true, addGlyph)});

    // Each type gets a Dark icon in iconGrey and a Light icon in white.
    const std::pair<const char *, Glyph> types[] = {
        {"Text", textGlyph}, {"Image", imageGlyph}, {"Datestamp", datestampGlyph}, {"Script", scriptGlyph}};
    for (const auto &[name, glyph] : types) {
        art.append(
            {QStringLiteral("wmType%1DarkIcon").arg(QLatin1String(name)), {16, 16}, typeIcon(glyph, false)});
        art.append(
            {QStringLiteral("wmType%1LightIcon").arg(QLatin1String(name)), {16, 16}, typeIcon(glyph, true)});
    }
    const char *resizeTypes[] = {"Width", "Height", "Percentage", "FreeSize", "MaxSize"};
    // The index is both the name's position and the `type` that resizeTypeIcon switches on, so the
    // list of names must keep this order.
    for (int type = 0; type < 5; ++type) {
        art.append({QStringLiteral("resType%1Image").arg(QLatin1String(resizeTypes[type])), {24, 24},
            resizeTypeIcon(type, false)});
        art.append({QStringLiteral("resType%1ActiveImage").arg(QLatin1String(resizeTypes[type])), {24, 24},
            resizeTypeIcon(type, true)});
    }

    // Cursors: directions clockwise from north, as the canvas names them.
    const char *compass[] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};
    // The angle -90 + 45·i turns the east-facing arc towards each compass name: i 0 (n) gives -90,
    // i 2 (e) gives 0, i 4 (s) gives 90.
    for (int i = 0; i < 8; ++i)
        art.append({QStringLiteral("rotate-%1").arg(QLatin1String(compass[i])), {24, 24},
            rotateCursor(-90 + 45 * i)});
    // Each pair names an axis and the clockwise rotation that lays the east–west arrow along it.
    const std::pair<const char *, qreal> axes[] = {{"ns", 90}, {"nesw", -45}, {"ew", 0}, {"nwse", 45}};
    for (const auto &[axis, angle] : axes)
        art.append({QStringLiteral("resize-%1").arg(QLatin1String(axis)), {24, 24}, resizeCursor(angle)});

    art.append({QStringLiteral("photoEmptyTemplateImage"), {480, 320}, emptyPhoto});
    art.append({QStringLiteral("wmImagePreview"), {160, 160}, watermarkPlaceholder});
    art.append({QStringLiteral("collapseSidebarContextIcon"), {18, 14}, sidebarIcon});
    return art;
}

} // namespace

bool writeControlArtwork(const QDir &images)
{
    bool ok = true;
    const std::pair<Palette, QString> palettes[] = {
        {Palette::Dark, QStringLiteral("dark")}, {Palette::Light, QStringLiteral("light")}};
    for (const auto &[palette, folder] : palettes) {
        images.mkpath(folder);
        for (const Artwork &art : artworks()) {
            for (int scale : {1, 2}) {
                const QString file =
                    QStringLiteral("%1/%2%3.png")
                        .arg(folder, art.name, scale == 2 ? QStringLiteral("@2x") : QString());
                if (!render(art, palette, scale).save(images.filePath(file))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                    ok = false;
                }
            }
        }
    }
    return ok;
}
