// Menu localisation: walks a menu tree and replaces each title by the text found
// under "<menu name>_<title>", chaining the keys into submenus.
#include "app/LocalizerMenus.h"

#include "model/Localizer.h"

#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/StringFormat.h"

#include <QAction>
#include <QMenu>

namespace {

// A function-local static holds the single validator shared by every call; a new one replaces the
// old, and an empty one means none.
std::function<void(QAction *)> &menuItemValidator()
{
    static std::function<void(QAction *)> validator;
    return validator;
}

} // namespace

void LocalizerMenus::setMenuItemValidator(std::function<void(QAction *)> validator)
{
    menuItemValidator() = std::move(validator);
}

void LocalizerMenus::localizeMenu(QMenu *menu, const QString &name, const QString &table)
{
    platform::mainThread::assertOnMainThread();
    if (!menu)
        return;
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items)
        localizeMenuItem(item, name, table);
}

void LocalizerMenus::localizeMenuItem(QAction *item, const QString &name, const QString &table)
{
    if (!item)
        return;
    // An item that opens a submenu takes its title from the submenu.
    QMenu *submenu = item->menu<QMenu *>();
    QString title = submenu ? submenu->title() : item->text();
    // Untitled items, such as separators, skip the lookup but can still reach the validator below.
    if (!title.isEmpty()) {
        const platform::Bundle &bundle = platform::Bundle::main();
        const QString appName = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
        // The title "Apple" becomes the bundle's name before the key is built, so the key uses
        // that name as well.
        if (title == u"Apple")
            title = appName;
        const QString key = name + u'_' + title;
        QString text = Localizer::localizedStringForKey(key, table);
        // Texts of titles ending in "-appName" get the application's name formatted in; this step
        // is skipped while the bundle name is empty.
        if (title.endsWith(u"-appName") && !appName.isEmpty())
            text = platform::formatString(text, {appName});
        // A lookup that returns its own key counts as missing, and the title found above is kept.
        const QString newTitle = text == key ? title : text;
        item->setText(newTitle);
        if (submenu) {
            submenu->setTitle(newTitle);
            // The key becomes the submenu's name, so item Close under MainMenu_File is looked up
            // as MainMenu_File_Close.
            localizeMenu(submenu, key, table);
        }
    }
    // Only items flagged with this property are passed on, and only while a validator is set.
    if (item->property("korvaneHandledByApplication").toBool()) {
        if (const std::function<void(QAction *)> &validator = menuItemValidator())
            validator(item);
    }
}
