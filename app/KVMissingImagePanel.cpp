/*
 * Builds the panel that stands in for a photo that cannot be shown: a vertically centred column of
 * an icon, a title, a wrapped explanation and an optional delete button. The constructor creates,
 * styles and lays out every child once, in greys. `show` then only refills the texts and the
 * button's visibility before showing the widget. Each child gets an object name so it can be found
 * by name.
 */
#include "app/KVMissingImagePanel.h"

#include "controls/KVGalleryButton.h"
#include "model/Localizer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Makes a label owned by `parent`, keeping its inherited font except for the pixel size, centred
// horizontally and wrapping so that long text breaks within the panel's width.
QLabel *centredLabel(QWidget *parent, const QString &name, int pixelSize)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

KVMissingImagePanel::KVMissingImagePanel(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(centredLabel(this, QStringLiteral("missingOrInvalidImageViewTitle"), 18))
    , m_info(centredLabel(this, QStringLiteral("missingOrInvalidImageViewInfo"), 13))
    , m_btnDelete(new KVGalleryButton(this))
{
    setObjectName(QStringLiteral("missingOrInvalidImageView"));
    QPalette colours = palette();
    // Grey 150 is set on the panel and then given to the title explicitly; the explanation gets
    // its own darker copy below.
    colours.setColor(QPalette::WindowText, QColor(150, 150, 150));
    setPalette(colours);
    m_title->setPalette(colours);
    // The explanation is quieter than the title, but must stay readable on the dark preview.
    QPalette quiet = colours;
    quiet.setColor(QPalette::WindowText, QColor(120, 120, 120));
    m_info->setPalette(quiet);

    m_icon->setObjectName(QStringLiteral("imageViewMissingOrInvalidImage"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAcceptDrops(false);
    // A pixmap from the resource file; if the resource cannot be loaded the pixmap is null and the
    // label shows no image.
    m_icon->setPixmap(QPixmap(QStringLiteral(":/images/photoLostPlaceholder.png")));

    m_btnDelete->setObjectName(QStringLiteral("btnDeleteAtMissingOrInvalidImageView"));
    m_btnDelete->setIsPrimary(false);
    m_btnDelete->updateImages();
    m_btnDelete->setText(Localizer::localizedStringForKey(QStringLiteral("btnDeleteFromGallery.title")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    // This stretch and the one added last are equal, so the column sits in the vertical middle
    // whatever the panel's height.
    layout->addStretch(1);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    layout->addWidget(m_info);
    // Equal stretches on both sides keep the button horizontally centred.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_btnDelete);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    layout->addStretch(1);
    // The panel is at most 460 wide; 460 minus the two 20-pixel margins leaves 420, so the
    // explanation wraps at the content width.
    m_info->setMaximumWidth(420);
    setMaximumWidth(460);
}

// Sets the texts before showing, so the first paint already has them; the plain `show()` stays
// available through the header's using-declaration.
void KVMissingImagePanel::show(
    const QString &title, const QString &info, const QString &infoToolTip, bool showsDeleteButton)
{
    m_title->setText(title);
    m_info->setText(info);
    m_info->setToolTip(infoToolTip);
    // A hidden button is left out of the layout, so no empty gap stays below the explanation.
    m_btnDelete->setVisible(showsDeleteButton);
    QWidget::show();
}
