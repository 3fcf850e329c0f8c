/*
 * An editable combo box drawn as a dark text part and a button image, with a proxy style that puts
 * the editor and the arrow's hit area in matching places. The editor is a KVTextField with
 * transparent fill and stroke, so the box painted here shows through it. The click handler goes to
 * both the box and its editor. showPopup and hidePopup emit their signals and switch the button
 * image through setIsActivated.
 */
#include "controls/KVComboBox.h"

#include "controls/KVControlStyle.h"
#include "controls/KVImages.h"
#include "controls/KVTextField.h"

#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

namespace {

constexpr int controlHeight = 22;

// The pressed image is used while the list is open.
QPixmap buttonImage(bool activated)
{
    return KVImages::named(
        activated ? QStringLiteral("btnComboboxOptionPressed") : QStringLiteral("btnComboboxOption"));
}

/// Places the editor in the box's text rectangle and the list button over the image.
class KVComboBoxStyle : public QProxyStyle
{
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
        const QWidget *widget) const override
    {
        if (control == CC_ComboBox) {
            const QRect frame = option->rect;
            // Example: a 120 by 22 frame at the origin gives an edit field at (1, 2) sized 103 by
            // 19 and an arrow at x 103, 17 wide and full height.
            if (part == SC_ComboBoxEditField)
                return QRect(frame.x() + 1, frame.y() + 2, frame.width() - 17, frame.height() - 3);
            if (part == SC_ComboBoxArrow)
                return QRect(frame.right() - 16, frame.y(), 17, frame.height());
        }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
};

} // namespace

KVComboBox::KVComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_textField(new KVTextField)
{
    // setStyle does not take ownership, so the style is parented to the box and deleted with it.
    auto *style = new KVComboBoxStyle;
    style->setParent(this);
    setStyle(style);
    setFocusPolicy(Qt::StrongFocus);
    setEditable(true);
    m_textField->setFillColor(Qt::transparent);
    m_textField->setStrokeColor(Qt::transparent);
    setLineEdit(m_textField);
    // Without a completer and with NoInsert, typing does not complete from the items and Return
    // does not add the text as a new item.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setFont(KVControlStyle::systemFont(11));
}

QColor KVComboBox::textPartStrokeColor()
{
    return KVControlStyle::grey(30);
}

QColor KVComboBox::textPartFillColor()
{
    return KVControlStyle::grey(43);
}

void KVComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    // The combo box hands its own palette to its editor whenever its palette changes (also when it
    // is placed in a new parent); the value stays white on the dark text part.
    if (event->type() == QEvent::PaletteChange)
        KVControlStyle::applyEditingPalette(m_textField);
}

void KVComboBox::setIsActivated(bool activated)
{
    if (m_isActivated == activated)
        return;
    m_isActivated = activated;
    update();
}

void KVComboBox::setDelegate(KVClickHandler *delegate)
{
    m_delegate.set(delegate);
    m_textField->setDelegate(delegate);
}

void KVComboBox::setFormatter(const QValidator *formatter)
{
    m_textField->setFormatter(formatter);
}

QRectF KVComboBox::textPartRect() const
{
    // The text part stops 11 points before the right edge; the button image covers the rest.
    return QRectF(0, 0, width() - 11, height());
}

QRectF KVComboBox::buttonImageRect() const
{
    const QPixmap image = buttonImage(m_isActivated);
    // Without the image the rectangle is empty.
    if (image.isNull())
        return {};
    const QSizeF size = image.deviceIndependentSize();
    return QRectF(width() + 4 - size.height(), 0, size.width(), height());
}

void KVComboBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The half-point inset puts the 1-point stroke on pixel centres, so it draws sharp.
    const QRectF box = textPartRect().adjusted(1.5, 1.5, -1.5, -1.5);
    painter.fillRect(box, textPartFillColor());
    painter.setPen(QPen(textPartStrokeColor(), 1.0));
    painter.drawRect(box);
    const QPixmap image = buttonImage(m_isActivated);
    if (!image.isNull())
        painter.drawPixmap(buttonImageRect(), image, QRectF(image.rect()));
}

void KVComboBox::mousePressEvent(QMouseEvent *event)
{
    // The handler runs before the base class opens the list or starts editing.
    m_delegate.notify(this);
    QComboBox::mousePressEvent(event);
}

void KVComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void KVComboBox::showPopup()
{
    // Emitted before the pressed image is shown and the list opens.
    Q_EMIT willPopUp();
    setIsActivated(true);
    QComboBox::showPopup();
}

void KVComboBox::hidePopup()
{
    // Emitted before the image returns to normal and the list closes.
    Q_EMIT willDismiss();
    setIsActivated(false);
    QComboBox::hidePopup();
}

QSize KVComboBox::sizeHint() const
{
    return QSize(QComboBox::sizeHint().width(), controlHeight);
}

QSize KVComboBox::minimumSizeHint() const
{
    return QSize(QComboBox::minimumSizeHint().width(), controlHeight);
}
