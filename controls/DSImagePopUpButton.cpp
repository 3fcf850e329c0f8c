/*
 * Draws a combo box as a three-piece bitmap bezel with a white caption and the current item's
 * image. When the piece set for the current state cannot be drawn, it falls back to the platform's
 * combo box. The pieces come from currentPieces, which checks the enabled state first and then the
 * m_popupShown and m_mouseDown flags. Those flags are set by showPopup, hidePopup, the menu's
 * aboutToHide and the mouse handlers, each followed by update(). With a pull-down menu set,
 * showPopup and hidePopup open and close the menu instead of the list, and the caption becomes the
 * title with no image.
 */
#include "controls/DSImagePopUpButton.h"

#include "controls/KVControlStyle.h"
#include "controls/KVImages.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

namespace {
// One size for the widget font, the drawn caption and the fallback caption, so the size hint and
// the painting measure the same text.
constexpr int captionFontSize = 11;
// The fixed height in both size hints; the width still comes from QComboBox.
constexpr int controlHeight = 22;
} // namespace

DSImagePopUpButton::DSImagePopUpButton(QWidget *parent)
    : QComboBox(parent)
{
    // The wheel handler acts only with focus, and StrongFocus lets a click or Tab give it that
    // focus.
    setFocusPolicy(Qt::StrongFocus);
    setFont(KVControlStyle::systemFont(captionFontSize));
    setIconSize(QSize(16, 16));
}

void DSImagePopUpButton::setNormalPieces(const Pieces &pieces)
{
    m_normal = pieces;
    update();
}

void DSImagePopUpButton::setPressedPieces(const Pieces &pieces)
{
    m_pressed = pieces;
    update();
}

void DSImagePopUpButton::setDisabledPieces(const Pieces &pieces)
{
    m_disabled = pieces;
    update();
}

void DSImagePopUpButton::setDisplayedCellImages(const std::optional<QHash<QString, QPixmap>> &images)
{
    m_displayedCellImages = images;
    update();
}

// The Light variant replaces every "Dark" in the name, so "arrowDark" becomes "arrowLight" and is
// used for the Active and Selected modes. A name without "Dark" stays the same and loads no
// highlighted pixmap. Missing pixmaps leave those modes out, and the item's icon may then be null.
void DSImagePopUpButton::addItemWithImage(
    const QString &text, const QString &imageName, const QVariant &userData)
{
    QIcon icon;
    const QPixmap normal = KVImages::named(imageName);
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    QString lightName = imageName;
    lightName.replace(QStringLiteral("Dark"), QStringLiteral("Light"));
    const QPixmap highlighted = lightName == imageName ? QPixmap() : KVImages::named(lightName);
    if (!highlighted.isNull()) {
        icon.addPixmap(highlighted, QIcon::Active);
        icon.addPixmap(highlighted, QIcon::Selected);
    }
    addItem(icon, text, userData);
    // count() - 1 is the item addItem just appended. Its name is stored so displayedImage can look
    // up a substitute.
    setItemData(count() - 1, imageName, imageNameRole);
}

// A disabled button wins over a pressed one; pressed covers both an open list or menu and a held
// mouse button.
DSImagePopUpButton::Pieces DSImagePopUpButton::currentPieces() const
{
    if (!isEnabled())
        return m_disabled;
    if (m_popupShown || m_mouseDown)
        return m_pressed;
    return m_normal;
}

void DSImagePopUpButton::setPullDownMenu(QMenu *menu)
{
    // Removes only this widget's connections, so a menu that was replaced no longer clears
    // m_popupShown when it hides.
    if (m_pullDownMenu)
        disconnect(m_pullDownMenu, nullptr, this, nullptr);
    m_pullDownMenu = menu;
    if (menu) {
        // For a pull-down, this is where the pressed look ends, because hidePopup only hides the
        // menu.
        connect(menu, &QMenu::aboutToHide, this, [this] {
            m_popupShown = false;
            update();
        });
    }
    update();
}

QMenu *DSImagePopUpButton::pullDownMenu() const
{
    return m_pullDownMenu;
}

void DSImagePopUpButton::setTitle(const QString &title)
{
    m_title = title;
    update();
}

QString DSImagePopUpButton::caption() const
{
    return m_pullDownMenu ? m_title : currentText();
}

// A pull-down shows no image. For a pop-up, a substitute stored under the item's image name wins
// over the item's icon; the icon is rendered at iconSize for this widget's device pixel ratio.
QPixmap DSImagePopUpButton::displayedImage() const
{
    if (m_pullDownMenu)
        return {};
    const int index = currentIndex();
    if (index < 0)
        return {};
    const QString name = itemData(index, imageNameRole).toString();
    if (m_displayedCellImages && !name.isEmpty()) {
        const auto substitute = m_displayedCellImages->constFind(name);
        if (substitute != m_displayedCellImages->constEnd())
            return *substitute;
    }
    const QIcon icon = itemIcon(index);
    if (icon.isNull())
        return {};
    return icon.pixmap(iconSize(), devicePixelRatio());
}

// Example: a 100-wide button with a 16-point image gives x 23 and width 100 - 15 - 16 = 69;
// without an image, x 7 and width 82. The width never drops below 0, and the text is centred
// vertically.
QRectF DSImagePopUpButton::captionRect(qreal textHeight) const
{
    const QPixmap image = displayedImage();
    const qreal imageWidth = image.isNull() ? 0 : image.deviceIndependentSize().width();
    const qreal x = 7 + imageWidth;
    // The caption stops before the arrow piece, also when an image pushes it right.
    const qreal captionWidth = image.isNull() ? width() - 18 : width() - 15 - imageWidth;
    return QRectF(x, height() * 0.5 - textHeight * 0.5, std::max<qreal>(0, captionWidth), textHeight);
}

void DSImagePopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Pieces pieces = currentPieces();
    // The normal pieces stand in only when the disabled set is incomplete and the normal set is
    // complete; any other incomplete set makes drawThreePart fail.
    if (!isEnabled() && !pieces.isComplete() && m_normal.isComplete()) {
        // Without disabled pieces, the normal ones faded: the platform's light bezel would not read
        // on the dark sidebar.
        painter.setOpacity(0.5);
        pieces = m_normal;
    }
    // When drawThreePart fails, the platform drawing replaces all of the painting below, including
    // the image and the focus ring.
    if (!KVControlStyle::drawThreePart(painter, QRectF(rect()), pieces.left, pieces.fill, pieces.right)) {
        paintFallback(painter);
        return;
    }
    const QFont font = KVControlStyle::systemFont(captionFontSize);
    const QFontMetricsF metrics(font);
    const QString caption = this->caption();
    if (!caption.isEmpty()) {
        const QRectF area = captionRect(metrics.height());
        painter.setFont(font);
        painter.setPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 110));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(caption, Qt::ElideRight, area.width()));
    }
    const QPixmap image = displayedImage();
    if (!image.isNull()) {
        const QSizeF size = image.deviceIndependentSize();
        // The image sits 4 points from the left and is centred vertically; the caption starts at 7
        // plus the image width, 3 points after it.
        painter.drawPixmap(QPointF(4, height() * 0.5 - size.height() * 0.5), image);
    }
    if (hasFocus())
        KVControlStyle::paintFocusRing(painter, QRectF(rect()));
}

// Clears the text and icon from the option, so the platform draws only the frame and arrow. The
// caption is then drawn by hand in the small font; no item image appears in this fallback.
void DSImagePopUpButton::paintFallback(QPainter &painter)
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString caption = this->caption();
    option.currentText.clear();
    option.currentIcon = QIcon();
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    if (caption.isEmpty())
        return;
    // The caption in the small font, 2 points right of where the platform puts it; white on a dark
    // bezel, the palette's button text on a light one, so it reads on either.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const QColor button = palette().color(QPalette::Button);
    // A button colour with lightness below 128 counts as a dark bezel.
    QColor text = button.lightness() < 128 ? QColor(Qt::white) : palette().color(QPalette::ButtonText);
    if (!isEnabled())
        text.setAlphaF(0.45);
    painter.setFont(KVControlStyle::systemFont(captionFontSize));
    painter.setPen(text);
    painter.drawText(field.translated(2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
}

// willPopUp is emitted before the pressed state is set and the list opens, so a handler can still
// change the items it will show.
void DSImagePopUpButton::showPopup()
{
    if (m_pullDownMenu) {
        showPullDownMenu();
        return;
    }
    Q_EMIT willPopUp();
    m_popupShown = true;
    update();
    QComboBox::showPopup();
}

void DSImagePopUpButton::showPullDownMenu()
{
    Q_EMIT willPopUp();
    // The handler may have taken the menu away.
    if (!m_pullDownMenu)
        return;
    m_popupShown = true;
    update();
    // The menu is at least as wide as the button and opens at its bottom-left corner, in global
    // coordinates.
    m_pullDownMenu->setMinimumWidth(width());
    m_pullDownMenu->popup(mapToGlobal(QPoint(0, height())));
}

// For a pull-down, m_popupShown is cleared by the menu's aboutToHide connection rather than here.
void DSImagePopUpButton::hidePopup()
{
    if (m_pullDownMenu) {
        m_pullDownMenu->hide();
        return;
    }
    QComboBox::hidePopup();
    m_popupShown = false;
    update();
}

QSize DSImagePopUpButton::sizeHint() const
{
    return QSize(QComboBox::sizeHint().width(), controlHeight);
}

QSize DSImagePopUpButton::minimumSizeHint() const
{
    return QSize(QComboBox::minimumSizeHint().width(), controlHeight);
}

void DSImagePopUpButton::wheelEvent(QWheelEvent *event)
{
    // The ignored event goes on to the parent, so scrolling over an unfocused button scrolls the
    // surrounding view.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DSImagePopUpButton::mousePressEvent(QMouseEvent *event)
{
    // The flag is set before the base handler, which may open the list; the release handler clears
    // it.
    m_mouseDown = true;
    update();
    QComboBox::mousePressEvent(event);
}

void DSImagePopUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseDown = false;
    update();
    QComboBox::mouseReleaseEvent(event);
}
