#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

/// The look of the small windows around the main one (welcome, about, quick tour): light
/// windows with dark text in fixed colours, so they read the same under a light or a dark
/// desktop theme.
namespace KVSecondaryWindowStyle {

/// Headlines and names.
inline QColor mainTextColor()
{
    return QColor::fromRgbF(15 / 255.0, 15 / 255.0, 15 / 255.0, 1.0);
}
/// Versions, hints and small print.
inline QColor auxiliaryTextColor()
{
    return QColor::fromRgbF(114 / 255.0, 114 / 255.0, 114 / 255.0, 1.0);
}
/// Paragraphs of body text.
inline QColor paragraphTextColor()
{
    return QColor::fromRgbF(0.4, 0.4, 0.4, 1.0);
}
/// Links.
inline QColor linkColor()
{
    return QColor::fromRgbF(9 / 255.0, 128 / 255.0, 1.0, 1.0);
}

/// Gives `window` and everything in it a light palette of its own with `background` behind it.
void useLightPalette(QWidget *window, const QColor &background);

/// Shows `text` on `label` in the system font of `pixelSize` pixels, in `colour`, aligned as
/// given; the text is shown as it stands (never read as markup).
void setStyledText(QLabel *label, const QString &text, int pixelSize, const QColor &colour,
    Qt::Alignment alignment = Qt::AlignCenter);

/// Like `setStyledText`, for a wrapped paragraph whose lines lie `lineSpacing` pixels further
/// apart than the font's own spacing.
void setParagraphText(QLabel *label, const QString &text, int pixelSize, const QColor &colour,
    qreal lineSpacing, Qt::Alignment alignment = Qt::AlignLeft);

} // namespace KVSecondaryWindowStyle
