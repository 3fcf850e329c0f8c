#include "editor/KVTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>

KVTextView::KVTextView(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, color);
    setPalette(colours);
    setTextStyle(font, color);
    setPlainText(text);
    selectAll();
    setMinimumSize(10, 10);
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
    return {std::max(10.0, size.width() + 2), std::max(10.0, size.height())};
}
