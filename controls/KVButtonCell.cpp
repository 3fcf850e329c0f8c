/*
 * Three push buttons with their own looks. KVButtonCell draws a dark bezel with a centred white
 * title. KVButtonCellWithImage fills a rounded rectangle and draws its image, or its alternate
 * image while down. KVButtonWithCursor sets or unsets the widget cursor. Neither painted button
 * changes with the enabled state, and both add a focus ring when focused.
 */
#include "controls/KVButtonCell.h"

#include "controls/KVControlStyle.h"

#include <QPainter>
#include <QPainterPath>

KVButtonCell::KVButtonCell(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    setFont(KVControlStyle::systemFont(11));
}

QColor KVButtonCell::fillColor()
{
    return KVControlStyle::grey(84);
}

void KVButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The face is inset 1 point on each side, while the focus ring uses the full rectangle.
    const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
    KVControlStyle::paintDarkBezel(painter, face, cornerRadius, fillColor());
    painter.setFont(font());
    painter.setPen(Qt::white);
    painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus())
        KVControlStyle::paintFocusRing(painter, QRectF(rect()));
}

KVButtonCellWithImage::KVButtonCellWithImage(QWidget *parent)
    : QPushButton(parent)
{ }

QColor KVButtonCellWithImage::fillColor()
{
    return KVControlStyle::grey(74);
}

void KVButtonCellWithImage::setImage(const QPixmap &image)
{
    m_image = image;
    update();
}

void KVButtonCellWithImage::setAlternateImage(const QPixmap &image)
{
    m_alternateImage = image;
    update();
}

void KVButtonCellWithImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(face, fillColor());
    // While pressed the alternate image is used, so a null alternate image shows no image during
    // the press.
    const QPixmap image = isDown() ? m_alternateImage : m_image;
    if (!image.isNull()) {
        // Centred, shrunk to fit when larger than the button.
        QSizeF size = image.deviceIndependentSize();
        // Example: a 40 by 20 image in a 30 by 30 button is bounded to 30 by 20 and scaled,
        // keeping its aspect, to 30 by 15; a smaller image keeps its size.
        size.scale(size.boundedTo(QSizeF(rect().size())), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(rect()).center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, image, QRectF(image.rect()));
    }
    if (hasFocus())
        KVControlStyle::paintFocusRing(painter, QRectF(rect()));
}

KVButtonWithCursor::KVButtonWithCursor(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{ }

// An empty optional unsets the cursor, so the widget goes back to the cursor it would inherit.
void KVButtonWithCursor::setButtonCursor(const std::optional<QCursor> &cursor)
{
    m_cursor = cursor;
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}
