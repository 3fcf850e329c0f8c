/*
 * Loads the button's images by name into the normal, pressed and disabled piece sets of its
 * three-part base class, using the primary or the secondary name prefix. The constructor and each
 * call to setIsPrimary reload them.
 */
#include "controls/KVGalleryButton.h"

#include "controls/KVImages.h"

KVGalleryButton::KVGalleryButton(QWidget *parent)
    : KVGalleryButton(QString(), parent)
{ }

KVGalleryButton::KVGalleryButton(const QString &title, QWidget *parent)
    : KVThreePartImageButton(title, parent)
{
    updateImages();
}

void KVGalleryButton::setIsPrimary(bool primary)
{
    m_isPrimary = primary;
    updateImages();
}

void KVGalleryButton::updateImages()
{
    const QString look =
        m_isPrimary ? QStringLiteral("btnGalleryPrimary") : QStringLiteral("btnGallerySecondary");
    // Each piece set starts from what the button already holds, and only a piece whose image loads
    // is overwritten. For example, a missing "btnGallerySecondaryRightPressed" keeps the previous
    // pressed right cap.
    auto load = [](QPixmap &piece, const QString &name) {
        const QPixmap image = KVImages::named(name);
        if (!image.isNull())
            piece = image;
    };
    Pieces normal = normalPieces(), pressed = pressedPieces(), disabled = disabledPieces();
    load(normal.left, look + QStringLiteral("Left"));
    load(normal.fill, look + QStringLiteral("Center"));
    load(normal.right, look + QStringLiteral("Right"));
    load(pressed.left, look + QStringLiteral("LeftPressed"));
    load(pressed.fill, look + QStringLiteral("CenterPressed"));
    load(pressed.right, look + QStringLiteral("RightPressed"));
    // The disabled names always use the primary prefix, so both looks look the same when disabled.
    load(disabled.left, QStringLiteral("btnGalleryPrimaryLeftDisabled"));
    load(disabled.fill, QStringLiteral("btnGalleryPrimaryCenterDisabled"));
    load(disabled.right, QStringLiteral("btnGalleryPrimaryRightDisabled"));
    setNormalPieces(normal);
    setPressedPieces(pressed);
    setDisabledPieces(disabled);
}
