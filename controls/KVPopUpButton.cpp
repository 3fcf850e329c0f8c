/*
 * Gives the option pop-ups their artwork and press hook: the constructor loads three normal and
 * three pressed pieces by name, a press reaches the click handler before the base class sees it,
 * and the watermark-type variant maps each dark type-icon name to its light image.
 */
#include "controls/KVPopUpButton.h"

#include "controls/KVImages.h"

KVPopUpButton::KVPopUpButton(QWidget *parent)
    : DSImagePopUpButton(parent)
{
    auto named = [](const char *name) { return KVImages::named(QLatin1String(name)); };
    setNormalPieces({named("btnOptionLeft"), named("btnOptionCenter"), named("btnOptionPopupRight")});
    setPressedPieces({named("btnOptionLeftPressed"), named("btnOptionCenterPressed"),
        named("btnOptionPopupRightPressed")});
}

void KVPopUpButton::mousePressEvent(QMouseEvent *event)
{
    m_delegate.notify(this);
    DSImagePopUpButton::mousePressEvent(event);
}

KVPopUpButtonWithAlternateImages::KVPopUpButtonWithAlternateImages(QWidget *parent)
    : KVPopUpButton(parent)
{
    QHash<QString, QPixmap> substitutes;
    // Only types that have a light image get an entry; a missing light image leaves that dark
    // icon's name unmapped.
    for (const char *type : {"Text", "Image", "Datestamp", "Script"}) {
        const QPixmap light = KVImages::named(QStringLiteral("wmType%1LightIcon").arg(QLatin1String(type)));
        if (!light.isNull())
            substitutes.insert(QStringLiteral("wmType%1DarkIcon").arg(QLatin1String(type)), light);
    }
    setDisplayedCellImages(substitutes);
}
