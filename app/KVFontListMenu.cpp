/*
 * Builds a flat menu from the font list in its order; the chosen face's PostScript name is read
 * back from the triggered action's data.
 */
#include "app/KVFontListMenu.h"

#include <QAction>
#include <QMenu>

QMenu *makeFontListMenu(const std::vector<KVFontListItem> &items, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const KVFontListItem &item : items) {
        QAction *action = menu->addAction(item.title);
        action->setData(item.postScriptName);
        QFont font = platform::FontRegistry::font(item.face);
        font.setPixelSize(12);
        action->setFont(font);
    }
    return menu;
}
