#pragma once

#include <QColor>
#include <QFont>
#include <QTextEdit>

/// The in-place editor of a text graphic: a borderless, transparent plain-text field laid over
/// the graphic, in the watermark's font at canvas size and its colour. Lines break only where the
/// user breaks them.
///
/// The text is held as a watermark holds it: an edit after which it would no longer fit the
/// watermark's limit (`KVWatermark::fitsTextLimit`: typing, a paste, a drop) is refused as a whole
/// with a beep, as the panels' text fields refuse one, so the watermark never cuts what was typed.
///
/// The font and colour panels edit the watermark being edited (the canvas names it,
/// `KVPreviewView::editedWatermark`); the graphic then restyles this view (`setTextStyle`), so a
/// pick shows in the text being typed at once. Main thread.
class KVTextView : public QTextEdit
{
    Q_OBJECT
public:
    /// Edits `text`, cut as the watermark cuts it (`KVWatermark::limitedText`).
    KVTextView(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

    /// The size the text needs, in points, with the editor's inner inset.
    QSizeF contentSize() const;

    /// Shows the whole text in `font` and `color`, keeping the text, the cursor and the selection.
    void setTextStyle(const QFont &font, const QColor &color);
    QColor textColor() const;

protected:
    void insertFromMimeData(const QMimeData *source) override;

private:
    /// Puts the last text within the limit back after an edit that made the text too long.
    void keepWithinMaxLength();

    QString m_acceptedText;
    int m_acceptedCursor = 0;
};
