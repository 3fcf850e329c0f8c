/*
 * Each top-level item is looked up with "MainMenu" as both key prefix and table; for example, File
 * becomes MainMenu_File.
 */
#include "app/MainMenu.h"

#include "app/LocalizerMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void localizeMainMenu(QMenuBar *menuBar)
{
    const QString name = QStringLiteral("MainMenu");
    for (QAction *item : menuBar->actions())
        LocalizerMenus::localizeMenuItem(item, name, name);
}
