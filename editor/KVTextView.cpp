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
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, color);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setPlainText(text);
    selectAll();
    setMinimumSize(10, 10);
}

QSizeF KVTextView::contentSize() const
{
    const QSizeF size = document()->documentLayout()->documentSize();
    return {std::max(10.0, size.width() + 2), std::max(10.0, size.height())};
}
