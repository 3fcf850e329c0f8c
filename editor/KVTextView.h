#pragma once

#include <QColor>
#include <QFont>
#include <QTextEdit>

/// The in-place editor of a text graphic: a borderless, transparent plain-text field laid over
/// the graphic, in the watermark's font at canvas size and its colour. Lines break only where the
/// user breaks them.
///
/// The text stays at most `maxLength` UTF-16 units long: an edit that would make it longer (typing,
/// a paste, a drop) is refused as a whole with a beep, as the panels' text fields refuse one.
///
/// The font and colour panels edit the watermark being edited (the canvas names it,
/// `KVPreviewView::editedWatermark`); the graphic then restyles this view (`setTextStyle`), so a
/// pick shows in the text being typed at once. Main thread.
class KVTextView : public QTextEdit
{
    Q_OBJECT
public:
    KVTextView(
        const QString &text, qsizetype maxLength, const QFont &font, const QColor &color, QWidget *parent);

    /// The size the text needs, in points, with the editor's inner inset.
    QSizeF contentSize() const;

    /// Shows the whole text in `font` and `color`, keeping the text, the cursor and the selection.
    void setTextStyle(const QFont &font, const QColor &color);
    QColor textColor() const;

protected:
    void insertFromMimeData(const QMimeData *source) override;

private:
    /// Puts the last text within the limit back after an edit that made the text longer.
    void keepWithinMaxLength();

    qsizetype m_maxLength;
    QString m_acceptedText;
    int m_acceptedCursor = 0;
};
