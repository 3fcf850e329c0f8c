#include "app/MainMenu.h"

#include "model/Localizer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void localizeMainMenu(QMenuBar *menuBar)
{
    const QString name = QStringLiteral("MainMenu");
    for (QAction *item : menuBar->actions())
        Localizer::localizeMenuItem(item, name, name);
}
