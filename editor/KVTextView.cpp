/*
 * An in-place, plain-text editor with a transparent background, no wrapping and no scroll bars,
 * which keeps its text within the watermark's length limit. Pastes and drops are checked in
 * insertFromMimeData before they are inserted. Any other edit that breaks the limit is undone in
 * keepWithinMaxLength, which restores the last accepted text and cursor and beeps. Font and colour
 * live in the widget's font and palette, which setTextStyle changes only when they differ.
 */
#include "editor/KVTextView.h"

#include "controls/KVBeep.h"
#include "model/KVWatermark.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

KVTextView::KVTextView(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    // No wrapping and no scrolling, so the text stays one laid-out block the size of its content.
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    // With no document margin, the text starts at the widget's top-left, lining up with the
    // graphic's bounds.
    document()->setDocumentMargin(0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, color);
    setPalette(colours);
    setTextStyle(font, color);
    // The starting text is cut to the limit, so the first accepted text already fits.
    setPlainText(KVWatermark::limitedText(text));
    m_acceptedText = toPlainText();
    // Everything starts selected, so the first keystroke replaces the text.
    selectAll();
    setMinimumSize(10, 10);
    // Connected after setPlainText, so the starting text is not checked a second time.
    connect(this, &QTextEdit::textChanged, this, &KVTextView::keepWithinMaxLength);
}

void KVTextView::insertFromMimeData(const QMimeData *source)
{
    // A paste or drop too long for the text is refused before it is laid out. It is counted as
    // the document will hold it: a CR LF pair becomes one line break.
    if (source && source->hasText()) {
        const qsizetype inserted =
            source->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).size();
        // The selection is replaced by the paste; for example, 95 characters with 5 selected and a
        // 12-character paste give 102.
        const qsizetype replaced = textCursor().selectedText().size();
        if (toPlainText().size() - replaced + inserted > KVWatermark::maximumTextLength) {
            KVBeep::beep();
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

void KVTextView::keepWithinMaxLength()
{
    if (KVWatermark::fitsTextLimit(toPlainText())) {
        m_acceptedText = toPlainText();
        m_acceptedCursor = textCursor().position();
        return;
    }
    {
        // With signals blocked, the restore does not re-enter this slot, and listeners such as
        // KVText never see the rejected text.
        const QSignalBlocker blocker(this);
        setPlainText(m_acceptedText);
        QTextCursor cursor = textCursor();
        // The cursor is clamped to the restored text's length.
        cursor.setPosition(std::min(m_acceptedCursor, int(m_acceptedText.size())));
        setTextCursor(cursor);
    }
    KVBeep::beep();
}

void KVTextView::setTextStyle(const QFont &font, const QColor &color)
{
    // Plain text takes the widget's font and palette; no character formats to rewrite.
    if (font != this->font())
        setFont(font);
    if (color != textColor()) {
        QPalette colours = palette();
        colours.setColor(QPalette::Text, color);
        setPalette(colours);
    }
}

QColor KVTextView::textColor() const
{
    return palette().color(QPalette::Text);
}

QSizeF KVTextView::contentSize() const
{
    const QSizeF size = document()->documentLayout()->documentSize();
    // Each side is at least 10, matching the widget's minimum size.
    return {std::max(10.0, size.width() + 2), std::max(10.0, size.height())};
}
