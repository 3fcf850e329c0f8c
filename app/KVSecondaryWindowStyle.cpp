/*
 * Applies the fixed light colours of the secondary windows. It sets a palette for the active and
 * inactive groups, and label text in a given pixel size and colour, either plain or as a wrapped
 * paragraph whose line height is set through rich text.
 */
#include "app/KVSecondaryWindowStyle.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPalette>

namespace KVSecondaryWindowStyle {

void useLightPalette(QWidget *window, const QColor &background)
{
    // The constructor derives the remaining roles from the button and window colours. The loop
    // then pins the text, base, link and highlight roles; the Disabled group keeps the derived
    // ones.
    QPalette palette(QColor(236, 236, 236), background);
    const QColor text = mainTextColor();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Link, linkColor());
        palette.setColor(group, QPalette::Highlight, linkColor());
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void setStyledText(
    QLabel *label, const QString &text, int pixelSize, const QColor &colour, Qt::Alignment alignment)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void setParagraphText(QLabel *label, const QString &text, int pixelSize, const QColor &colour,
    qreal lineSpacing, Qt::Alignment alignment)
{
    // Font, colour and alignment are set first with empty text, so the line height below is
    // measured in the new pixel size.
    setStyledText(label, QString(), pixelSize, colour, alignment);
    label->setWordWrap(true);
    // Rich text is the label's only way to space lines; the text itself is escaped.
    const qreal lineHeight = QFontMetricsF(label->font()).lineSpacing() + lineSpacing;
    label->setTextFormat(Qt::RichText);
    // For example, a font line spacing of 15.6 plus a lineSpacing of 4 gives line-height:20px.
    // Escaping keeps any markup in the text visible as written, and newlines become <br> so the
    // paragraph keeps its breaks.
    label->setText(QStringLiteral("<p style=\"line-height:%1px\">%2</p>")
                       .arg(qRound(lineHeight))
                       .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
}

} // namespace KVSecondaryWindowStyle
