#include "app/MainMenu.h"

#include "app/LocalizerMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

MainMenuItems buildMainMenu(QMenuBar *menuBar)
{
    MainMenuItems items;
    // "Apple" is the application menu's title; the Localizer shows the application's name there.
    QMenu *application = menuBar->addMenu(QStringLiteral("Apple"));
    items.checkForUpdates = application->addAction(QStringLiteral("Check for Updates…"));
    application->addSeparator();
    items.quit = application->addAction(QStringLiteral("Quit-appName"));
    items.quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    items.quit->setMenuRole(QAction::QuitRole);

    QMenu *help = menuBar->addMenu(QStringLiteral("Help"));
    items.sendFeedback = help->addAction(QStringLiteral("Send Feedback…"));
    return items;
}

void localizeMainMenu(QMenuBar *menuBar)
{
    const QString name = QStringLiteral("MainMenu");
    for (QAction *item : menuBar->actions())
        LocalizerMenus::localizeMenuItem(item, name, name);
}
