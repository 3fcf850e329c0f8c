// The application delegate's secondary windows: welcome, about and the watermark quick tour.
#include "app/AppDelegate.h"

#include "app/KVAboutWindowController.h"
#include "app/KVModalWindowRunner.h"
#include "app/KVWatermarkQuickTourWindowController.h"
#include "app/KVWelcomeWindowController.h"
#include "model/KVUserDefaultsKeys.h"
#include "platform/UserDefaults.h"

void AppDelegate::runWelcomeWindowModal()
{
    // The welcome window is created on first use and kept, so later runs show the same window
    // modally.
    if (!m_welcomeWindowController)
        m_welcomeWindowController = std::make_unique<KVWelcomeWindowController>();
    KVModalWindowRunner::current().runModalForWindow(*m_welcomeWindowController);
}

void AppDelegate::menuItemActionShowAbout()
{
    if (!m_aboutWindowController)
        m_aboutWindowController = std::make_unique<KVAboutWindowController>();
    KVAboutWindowController *window = m_aboutWindowController.get();
    // Clearing only the minimized flag keeps the other window states; show, raise and activate
    // then bring the non-modal about window to the front, also when it is already open.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::menuItemActionWatermarkQuickTour()
{
    if (!m_watermarkQuickTourController) {
        m_watermarkQuickTourController = std::make_unique<KVWatermarkQuickTourWindowController>();
        // Connected only when the tour window is created, so repeated tours do not connect the
        // quit request again.
        connect(m_watermarkQuickTourController.get(), &KVWatermarkQuickTourWindowController::quitRequested,
            this, &AppDelegate::requestQuit);
    }
    m_watermarkQuickTourController->animateTutorialIfNeeded();
    KVModalWindowRunner::current().runModalForWindow(*m_watermarkQuickTourController);
}

bool AppDelegate::showWatermarkQuickTourIfFirstTime()
{
    const QString key = rawValue(KVUserDefaultsKeys::watermarkQuickTourWasShown);
    if (m_defaults.boolForKey(key))
        return false;
    // The flag is stored before the tour runs, so the tour appears on the first call only.
    m_defaults.setBool(key, true);
    menuItemActionWatermarkQuickTour();
    return true;
}
