#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;

/// The Localizer's menu operations: the texts of menus and their items looked up by key, with the
/// same lookup rules as every other text. Main thread only.
class LocalizerMenus
{
public:
    /// Localises every item of the menu and its submenus in place; an item's key is the menu's
    /// name, "_" and the item's title, chained into submenus ("MainMenu_File_Close").
    static void localizeMenu(QMenu *menu, const QString &name, const QString &table = QString());
    static void localizeMenuItem(QAction *item, const QString &name, const QString &table = QString());
    static void dumpMenuStringsWithMenu(QMenu *, const QString &) { }

    /// Called with every localised menu item whose handler is the application's own, so that its
    /// state is brought up to date; the answer is not used.
    static void setMenuItemValidator(std::function<void(QAction *)> validator);
};
