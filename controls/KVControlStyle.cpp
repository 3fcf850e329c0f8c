/*
 * Builds the application's shared control look from stateless functions: pixel-sized fonts derived
 * from the application font, palettes for dark text boxes and dark menus, and three painting
 * helpers. Each painting helper saves and restores the painter, so the caller's pen, brush and
 * render hints are left as they were, and the functions can be called in any order.
 */
#include "controls/KVControlStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace KVControlStyle {

QFont systemFont(int pixelSize, bool italic)
{
    // Starting from the application font keeps the desktop's family; setPixelSize replaces any
    // point size, so the glyph height stays the same number of pixels whatever the screen's DPI.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setItalic(italic);
    return font;
}

QColor selectionColor()
{
    return QColor(226, 251, 255);
}

void applyEditingPalette(QWidget *editor)
{
    QPalette palette = editor->palette();
    // Only the Active and Inactive groups get the editing colours. The Disabled group is set apart
    // below with white at alpha 110 of 255, so a disabled field reads as dimmed on the dark box.
    // The transparent Base lets the box painted beneath show through.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::Highlight, selectionColor());
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
        palette.setColor(group, QPalette::PlaceholderText, grey(128));
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 110));
    palette.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
    editor->setPalette(palette);
}

QPalette darkMenuPalette(const QPalette &desktop)
{
    const QColor window = grey(41);
    const QColor text(225, 225, 225);
    const QColor disabledText(118, 118, 118);
    // Copies the desktop palette first, so roles not set here, such as Highlight, keep the
    // desktop's values.
    QPalette palette = desktop;
    for (QPalette::ColorRole role :
        {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase})
        palette.setColor(role, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, text);
    // This must run after the loop above, which sets light text for every colour group; swapping
    // the two loops would let the light text override the disabled grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabledText);
    // The bevel roles are derived from grey 41: lighter(150) gives about grey 61 and darker(150)
    // about grey 27.
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(125));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    return palette;
}

void paintDarkBezel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The same rounded path is drawn three times, in order: the halo outline, a grey 43 copy
    // shifted one pixel down, then the face on top. The face covers the shifted copy except for
    // its bottom strip, so only a one-pixel lower edge shows.
    path.addRoundedRect(rect, radius, radius);
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey(43));
    painter.drawPath(path.translated(0, 1));
    painter.setBrush(fill);
    painter.drawPath(path);
    painter.restore();
}

bool drawThreePart(
    QPainter &painter, const QRectF &frame, const QPixmap &left, const QPixmap &fill, const QPixmap &right)
{
    // All three pieces are checked before anything is drawn, so a missing piece never leaves a
    // partial button, and the false return lets the caller fall back to other painting.
    if (left.isNull() || fill.isNull() || right.isNull())
        return false;
    // These sizes are in points, because deviceIndependentSize divides by the pixmap's device
    // pixel ratio: a @2x cap 20 pixels wide takes 10 points.
    const QSizeF leftSize = left.deviceIndependentSize();
    const QSizeF rightSize = right.deviceIndependentSize();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(frame.topLeft(), leftSize), left, QRectF(left.rect()));
    painter.drawPixmap(QRectF(QPointF(frame.width() - rightSize.width(), frame.y()), rightSize), right,
        QRectF(right.rect()));
    // Example: a frame 100 wide with caps 10 and 12 wide gives a middle piece starting 10 in and
    // 78 wide. When the caps together are wider than the frame, the middle piece is skipped.
    const QRectF middle(frame.x() + leftSize.width(), frame.y(),
        frame.width() - leftSize.width() - rightSize.width(), rightSize.height());
    if (middle.width() > 0)
        painter.drawPixmap(middle, fill, QRectF(fill.rect()));
    painter.restore();
    return true;
}

void paintFocusRing(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = color;
    // Alpha is capped at 200, so even an opaque colour lets a little through, while a colour
    // already below 200 keeps its own alpha. The one-pixel inset keeps the 2-pixel pen, which is
    // centred on the path, inside the rectangle.
    ring.setAlpha(std::min(ring.alpha(), 200));
    painter.setPen(QPen(ring, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 3, 3);
    painter.restore();
}

} // namespace KVControlStyle
