/*
 * Builds the hint shown in the options area: a centred title label over a read-only text document.
 * The document carries the hint sentence with a pixmap set inline between its two halves. The
 * constructor styles both on a dark palette and calls fillBody. fillBody splits the localized hint
 * through hintPieces and inserts text, image, text.
 */
#include "app/KVEmptySettingsHint.h"

#include "controls/KVImages.h"
#include "model/Localizer.h"

#include <QLabel>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QVBoxLayout>

namespace {

// The same name registers the pixmap with the document and names it in the image format, so the
// two must match for the icon to draw.
const QString iconResource = QStringLiteral("korvane:collapseSidebarContextIcon");

} // namespace

KVEmptySettingsHint::KVEmptySettingsHint(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_body(new QTextEdit(this))
{
    setObjectName(QStringLiteral("viewEmptyOptionsBar"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, backgroundColor());
    colours.setColor(QPalette::Base, backgroundColor());
    colours.setColor(QPalette::WindowText, textColor());
    colours.setColor(QPalette::Text, textColor());
    setPalette(colours);

    m_title->setObjectName(QStringLiteral("lblEmptySettings"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_title->setText(text("emptySettings.title"));

    m_body->setObjectName(QStringLiteral("textViewEmptyHint"));
    m_body->setReadOnly(true);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setTextInteractionFlags(Qt::NoTextInteraction);
    m_body->setFocusPolicy(Qt::NoFocus);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->viewport()->setAutoFillBackground(false);
    fillBody();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 0, 30, 0);
    layout->setSpacing(10);
    // Stretches of 2 above and 3 below place the pair slightly above centre: 100 spare pixels
    // split as 40 above and 60 below.
    layout->addStretch(2);
    layout->addWidget(m_title);
    layout->addWidget(m_body);
    layout->addStretch(3);
    m_body->setFixedHeight(70);
}

QPair<QString, QString> KVEmptySettingsHint::hintPieces(const QString &hint)
{
    const QStringList pieces = hint.split(QStringLiteral("<img>"));
    // "Pick <img> here" splits into "Pick " and " here"; a text with no marker gives one piece and
    // "a<img>b<img>c" gives three, so both fall to the sentence below.
    if (pieces.size() == 2)
        return {pieces.at(0), pieces.at(1)};
    return {QStringLiteral("Choose the options from the list "),
        QStringLiteral(" on the left and their settings will appear here")};
}

void KVEmptySettingsHint::fillBody()
{
    QTextDocument *document = m_body->document();
    // Clearing first means a repeated call replaces the text rather than appending to it.
    document->clear();
    QFont bodyFont = m_body->font();
    bodyFont.setPixelSize(13);
    document->setDefaultFont(bodyFont);
    const QPixmap icon = KVImages::named(QStringLiteral("collapseSidebarContextIcon"));
    document->addResource(QTextDocument::ImageResource, QUrl(iconResource), icon);

    QTextCursor cursor(document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(centred);
    QTextCharFormat body;
    body.setForeground(textColor());
    const auto [before, after] = hintPieces(text("emptySettings.hint"));
    cursor.insertText(before, body);
    // A missing icon leaves the two pieces joined with no image between them.
    if (!icon.isNull()) {
        QTextImageFormat image;
        image.setName(iconResource);
        // The image is sized in logical pixels, so a 32×32 pixmap at ratio 2 shows as 16×16; a
        // ratio of 0 or less is read as 1.
        const qreal ratio = icon.devicePixelRatio() > 0 ? icon.devicePixelRatio() : 1.0;
        image.setWidth(icon.width() / ratio);
        image.setHeight(icon.height() / ratio);
        image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cursor.insertImage(image);
    }
    cursor.insertText(after, body);
}
