#pragma once

#include <QColor>
#include <QFont>
#include <QTextEdit>

/// The in-place editor of a text graphic: a borderless, transparent plain-text field laid over
/// the graphic, in the watermark's font at canvas size and its colour. Lines break only where the
/// user breaks them.
///
/// The font and colour panels edit the watermark being edited (the canvas names it,
/// `KVPreviewView::editedWatermark`); the graphic then restyles this view (`setTextStyle`), so a
/// pick shows in the text being typed at once. Main thread.
class KVTextView : public QTextEdit
{
    Q_OBJECT
public:
    KVTextView(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

    /// The size the text needs, in points, with the editor's inner inset.
    QSizeF contentSize() const;

    /// Shows the whole text in `font` and `color`, keeping the text, the cursor and the selection.
    void setTextStyle(const QFont &font, const QColor &color);
    QColor textColor() const;
};
