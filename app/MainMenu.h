#pragma once

class QAction;
class QMenuBar;

/// The items of the main menu that the application delegate connects.
struct MainMenuItems
{
    QAction *checkForUpdates = nullptr;
    QAction *sendFeedback = nullptr;
    QAction *quit = nullptr;
};

/// Fills the menu bar with the application's menus. Titles are the keys' last parts; the
/// Localizer replaces them from the "MainMenu" table when the launch has finished. The first menu
/// is the application's own and is titled with its name.
MainMenuItems buildMainMenu(QMenuBar *menuBar);

/// Localises every menu of the bar from the "MainMenu" table.
void localizeMainMenu(QMenuBar *menuBar);
