#pragma once

class QMenuBar;

/// Localises every menu of the bar from the "MainMenu" table.
void localizeMainMenu(QMenuBar *menuBar);
