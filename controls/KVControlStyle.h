#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

class QPainter;
class QPalette;
class QWidget;

/// What the application's controls share of their look: their fonts, in pixels so that the fixed
/// heights of the option panels hold them on any screen, the editing colours of the dark text
/// boxes, and the raised dark bezel of small buttons.
namespace KVControlStyle {

/// An opaque sRGB grey with the component `grey` / 255.
inline QColor grey(int grey)
{
    return QColor(grey, grey, grey);
}
/// The blue of fills, the preset title and selections: sRGB (59, 153, 252).
inline QColor accentBlue()
{
    return QColor(59, 153, 252);
}

/// The application font at `pixelSize` pixels (a size the layouts were made for).
QFont systemFont(int pixelSize, bool italic = false);

/// White text and caret, selected text in black on pale cyan, a mid-grey placeholder and a
/// transparent base, for a line edit drawn on a dark box.
void applyEditingPalette(QWidget *editor);
/// The pale cyan behind selected text: sRGB (226, 251, 255).
QColor selectionColor();

/// Menus and pop-up lists in the greys of the dark window they open from (grey 41 with light
/// text), whatever the desktop's palette; the selection keeps the desktop's highlight.
QPalette darkMenuPalette(const QPalette &desktop);

/// A rounded dark button face on `rect`: a soft dark halo, a one-pixel lower edge in grey 43, and the
/// face in `fill`.
void paintDarkBezel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill);

/// The three-part image of a button or pop-up: the left and right caps at their own size at the top
/// left and top right of `frame`, the middle piece stretched between them at the right cap's height.
/// Draws nothing and answers false when a piece is missing.
bool drawThreePart(
    QPainter &painter, const QRectF &frame, const QPixmap &left, const QPixmap &fill, const QPixmap &right);

/// A keyboard-focus ring inside `rect` (the Parts' ring lies outside the control, where a widget
/// cannot paint).
void paintFocusRing(QPainter &painter, const QRectF &rect, const QColor &color = accentBlue());

} // namespace KVControlStyle
