/*
 * Builds the application's delegate and drives its launch, reopen and quit paths. The constructor
 * wires the batch, the preset store, the main window with its screens and the menu commands
 * together, and registers the defaults before anything reads them. applicationDidFinishLaunching
 * then shows the windows, asks the first-run questions and loads presets, and only at its end
 * replays the open requests held until then. A quit goes through applicationShouldTerminate, which
 * settles a running batch and then unsaved presets, and requestQuit ends the event loop directly.
 * The destructor stops the batch and releases the window before the hosts that the window calls.
 */
#include "app/AppDelegate.h"

#include "app/AppDelegateEditorHost.h"
#include "app/AppDelegateMenuHost.h"
#include "app/AppDelegateScreenHost.h"
#include "app/AppLog.h"
#include "app/FeedbackReporter.h"
#include "app/KVAboutWindowController.h"
#include "app/KVDesktopLinks.h"
#include "app/KVFontListMenu.h"
#include "app/KVMainEditorViewController.h"
#include "app/KVMainEditorWindowController.h"
#include "app/KVPageLinks.h"
#include "app/KVPresetsPopUpController.h"
#include "app/KVProcessingViewController.h"
#include "app/KVScreenFit.h"
#include "app/KVSuccessViewController.h"
#include "app/KVWatermarkQuickTourWindowController.h"
#include "app/KVWelcomeWindowController.h"
#include "app/Updater.h"
#include "engine/KVFileIntake.h"
#include "model/KVNotification.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "panels/KVFontListModel.h"
#include "platform/FontRegistry.h"
#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"
#include "platform/StringFormat.h"
#include "platform/UsageStatistics.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtDebug>

namespace {

// Set by the first delegate constructed and cleared only by that same delegate's destructor.
AppDelegate *sharedDelegate = nullptr;

// The queue width used when the user defaults give no concurrent operation count.
constexpr int defaultBatchQueueWidth = 5;

QString sendStatisticsKey()
{
    return rawValue(KVUserDefaultsKeys::sendStatistics);
}

} // namespace

void configureUsageStatistics(const platform::UserDefaults &defaults)
{
    platform::UsageStatistics &statistics = platform::UsageStatistics::shared();
    const bool hasValue = defaults.object(sendStatisticsKey()).isValid();
    // Statistics stay off until the key holds a value and that value is true, so consent that was
    // never answered enables nothing.
    statistics.setEnabled(hasValue && defaults.boolForKey(sendStatisticsKey()));
    statistics.setApplicationId(QStringLiteral("30"));
    statistics.setApplicationKey(QStringLiteral("$1b$74$Xw1St0SxQd6Ks/Ff7SsMnk"));
}

bool askForStatisticsConsentIfNeeded(platform::UserDefaults &defaults)
{
    // Any stored value, true or false, counts as an answer and skips the question.
    if (defaults.object(sendStatisticsKey()).isValid())
        return false;
    AlertRequest request;
    request.title = Localizer::localizedStringForKey(QStringLiteral("alert.numbrel.title"));
    request.info = Localizer::localizedStringForKey(QStringLiteral("alert.numbrel.message"));
    request.style = KVAlertStyle::informational;
    request.buttons = {Localizer::localizedStringForKey(QStringLiteral("alert.numbrel.ok")),
        Localizer::localizedStringForKey(QStringLiteral("alert.numbrel.cancel"))};
    // With this off, neither push button is the default, so Return chooses neither answer.
    request.firstButtonTakesReturn = false;
    const AlertAnswer answer = AlertRunner::current().run(request);
    // Only the first button stores true. The second button, or an aborted run (-1001), stores
    // false, and either way a value now exists, so the question is not asked again.
    defaults.setBool(sendStatisticsKey(), answer.response == KVModalResponse::firstButton);
    platform::UsageStatistics::shared().setEnabled(defaults.boolForKey(sendStatisticsKey()));
    return true;
}

AppDelegate::AppDelegate(
    platform::UserDefaults &defaults, FeedbackReporter &feedbackReporter, QObject *parent)
    : QObject(parent)
    , m_supportedFileTypes(KVFileIntake::supportedFileTypes())
    , m_presetStore(platform::StandardPaths::applicationSupportFolder(), defaults)
    , m_defaults(defaults)
    , m_feedbackReporter(feedbackReporter)
    , m_batch(batchQueueWidth(defaults))
{
    // A later delegate does not replace the one shared() already answers.
    if (!sharedDelegate)
        sharedDelegate = this;
    // Every window opens within its screen, whatever the scale.
    new KVScreenFit(this);
    // Registered before the window reads its stored frame, so that every reader sees them.
    KorvaneDefaults::initializeDefaults(m_defaults);
    m_presetStore.setDelegate(this);
    connect(
        &m_batch, &KVBatch::progressed, this, [this](const KVPhotoOutcome &, qint64 processed, qint64 total) {
            batchProgressed(processed, total);
        });
    connect(&m_batch, &KVBatch::finished, this, &AppDelegate::batchFinished);
    m_presetsPopUp = std::make_unique<KVPresetsPopUpController>(m_presetStore, m_defaults);
    connect(
        &m_presetStore, &KVPresetStore::currentPresetNeedsApplying, this, &AppDelegate::loadCurrentPreset);
    connect(&m_presetStore, &KVPresetStore::settingsEdited, this, &AppDelegate::updateStartButtonState);

    m_mainEditorController = std::make_unique<KVMainEditorWindowController>(m_defaults);
    m_screenHost = std::make_unique<AppDelegateScreenHost>(*this);
    m_mainEditorController->setHost(m_screenHost.get());
    m_editorHost = std::make_unique<AppDelegateEditorHost>(*this);
    auto *editor = new KVMainEditorViewController(m_editorHost.get());
    m_mainEditorController->setEditorView(editor);
    m_mainEditorController->setSelectedIndexProvider([this]() -> std::optional<qint64> {
        const KVMainEditorViewController *editor = mainEditorVC();
        // Gives none without an editor, or when the selection is negative or at or beyond the
        // photo count. Example: selection 3 with three photos listed gives nullopt, and selection
        // 2 gives 2.
        if (!editor || editor->selectedIndex() < 0 || editor->selectedIndex() >= m_pathsToProcess.size())
            return std::nullopt;
        return editor->selectedIndex();
    });
    auto *processing = new KVProcessingViewController;
    connect(processing, &KVProcessingViewController::cancelRequested, this, &AppDelegate::cancelProcessing);
    m_mainEditorController->setScreenView(KVViewTag::processing, processing);
    auto *success = new KVSuccessViewController;
    success->setHost(m_screenHost.get());
    m_mainEditorController->setScreenView(KVViewTag::success, success);
    // The default intake; setFileIntake can replace it, and an empty function makes
    // processDraggedOrOpenedItems keep paths until an intake is set.
    m_fileIntake = [this](const QStringList &paths) { takeInItems(paths); };
    // Parented to the delegate, so the updater is deleted with it.
    m_updater = new Updater(m_defaults, this);
    connect(m_updater, &Updater::checkFinished, this,
        [](const Updater::Result &result) { Updater::presentResult(result); });

    m_menuHost = std::make_unique<AppDelegateMenuHost>(*this, m_defaults, platform::FontRegistry::shared());
    // Closures that capture this depend on the delegate outliving the menu host, which it owns as
    // a member.
    m_menuHost->setCommandPerformer(KVMenuCommand::checkForUpdates, [this] { m_updater->checkForUpdates(); });
    m_menuHost->setCommandPerformer(
        KVMenuCommand::saveCurrentPreset, [this] { menuItemActionSaveCurrentPreset(); });
    m_menuHost->setCommandPerformer(
        KVMenuCommand::saveCurrentPresetAs, [this] { menuItemActionSaveCurrentPresetAs(); });
    m_menuHost->setCommandPerformer(
        KVMenuCommand::renameCurrentPreset, [this] { menuItemActionRenameCurrentPreset(); });
    m_menuHost->setCommandPerformer(
        KVMenuCommand::deleteCurrentPreset, [this] { menuItemActionDeleteCurrentPreset(); });
    m_menuHost->setCommandPerformer(KVMenuCommand::sendFeedback,
        [this] { m_feedbackReporter.reportFeedback(m_mainEditorController.get()); });
    m_menuHost->setCommandPerformer(
        KVMenuCommand::showHelp, [] { KVDesktopLinks::openPage(KVPageLinks::help()); });
    m_menuHost->setCommandPerformer(
        KVMenuCommand::openHomePage, [] { KVDesktopLinks::openPage(KVPageLinks::home()); });
    m_menuHost->setCommandPerformer(KVMenuCommand::welcome, [this] { runWelcomeWindowModal(); });
    m_menuHost->setCommandPerformer(KVMenuCommand::showAbout, [this] { menuItemActionShowAbout(); });
    m_menuHost->setCommandPerformer(
        KVMenuCommand::watermarkQuickTour, [this] { menuItemActionWatermarkQuickTour(); });
    m_mainMenu =
        new KVMainMenu(m_mainEditorController->menuBar(), *m_menuHost, platform::FontRegistry::shared());
}

AppDelegate::~AppDelegate()
{
    // No operation may report into a delegate that is going away.
    m_batch.queue().cancelAllOperations();
    // Waiting after the cancel makes sure no operation is still running while the members are
    // destroyed.
    m_batch.queue().waitUntilAllOperationsAreFinished();
    // The window and its screens go before the hosts they call.
    m_mainEditorController.reset();
    platform::NotificationCenter::defaultCenter().removeObservers(this);
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

AppDelegate *AppDelegate::shared()
{
    return sharedDelegate;
}

int AppDelegate::batchQueueWidth(const platform::UserDefaults &defaults)
{
    // An empty result from the defaults gives the width 5.
    return KorvaneDefaults::maxConcurrentOperationCount(defaults).value_or(defaultBatchQueueWidth);
}

QMenu *AppDelegate::fontListMenu() const
{
    return m_fontListMenu;
}

void AppDelegate::setFontListMenu(QMenu *menu)
{
    m_fontListMenu = menu;
    // Only a non-null menu is announced; storing null clears the menu without notice. The QPointer
    // member turns null by itself if the menu is deleted.
    if (menu)
        platform::NotificationCenter::defaultCenter().post(
            rawValue(KVNotification::fontListDidFinishBuilding), this);
}

void AppDelegate::buildFontListMenuInBackground()
{
    KVFontList::buildInBackground(
        [delegate = QPointer<AppDelegate>(this)](std::vector<KVFontListItem> items) {
            // The QPointer lets a callback that arrives after the delegate is gone do nothing, not
            // even fill the shared model.
            if (!delegate)
                return;
            // The watermark panels' font pop-ups share one model; it is filled before the
            // menu's arrival is announced.
            KVFontListModel::shared().setItems(items);
            delegate->setFontListMenu(makeFontListMenu(items, delegate->mainEditorController()));
        });
}

void AppDelegate::applicationWillFinishLaunching()
{
    buildFontListMenuInBackground();
    // Statistics are set from the stored value only; the consent question waits for
    // applicationDidFinishLaunching.
    configureUsageStatistics(m_defaults);
}

void AppDelegate::applicationDidFinishLaunching()
{
    localizeMainMenu(m_mainEditorController->menuBar());
    m_mainMenu->refreshTitles();
    // The flag is written first, so that a crash while the window shows does not show it again.
    const QString welcomeShownKey = rawValue(KVUserDefaultsKeys::welcomeWindowWasShown);
    if (!m_defaults.boolForKey(welcomeShownKey)) {
        // The flag is set before runWelcomeWindowModal, which returns only after the window has
        // closed.
        m_defaults.setBool(welcomeShownKey, true);
        runWelcomeWindowModal();
    }
    bringMainWindowToFront();

    m_presetStore.observeSettingsChanges(platform::NotificationCenter::defaultCenter());
    askForStatisticsConsentIfNeeded(m_defaults);
    // The old-preset offer runs before the store loads its presets, and the damage notice comes
    // after that load.
    offerOldPresetImportOnFirstLaunch();
    m_presetStore.loadPresets();
    tellAboutDamagedPresetStore();

    m_feedbackReporter.reportIfCrash(m_mainEditorController.get());

    // Set before the replay, so the openFiles calls below act at once instead of holding the paths
    // again.
    m_hasFinishedLaunching = true;
    // exchange leaves the member empty. An empty entry stands for a reopen, the same as in
    // openFiles.
    const QList<QStringList> held = std::exchange(m_heldOpenRequests, {});
    for (const QStringList &paths : held) {
        if (paths.isEmpty())
            applicationShouldHandleReopen();
        else
            openFiles(paths);
    }
}

void AppDelegate::openFiles(const QStringList &paths)
{
    if (!m_hasFinishedLaunching) {
        // Each call is held as one entry, even an empty one, and replayed in arrival order.
        m_heldOpenRequests << paths;
        return;
    }
    if (paths.isEmpty()) {
        applicationShouldHandleReopen();
        return;
    }
    // Paths that arrive during a batch are dropped, not held; only the log records them.
    if (isProcessing()) {
        qCInfo(lcApp).noquote()
            << QStringLiteral("%1 item(s) handed over during a batch were ignored.").arg(paths.size());
        return;
    }
    qCInfo(lcApp).noquote()
        << QStringLiteral("Opening %1 item(s) handed over by the desktop.").arg(paths.size());
    if (!m_mainEditorController->isActiveWindow())
        bringMainWindowToFront();
    processDraggedOrOpenedItems(paths);
}

bool AppDelegate::applicationShouldHandleReopen()
{
    bringMainWindowToFront();
    return true;
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    if (isProcessing()) {
        // The number is taken before the question, whose modal loop can let the batch end, or a
        // new one begin, while it shows.
        const qint64 batch = m_batch.batchNumber();
        const QString title = platform::formatString(
            Localizer::localizedStringForKey(QStringLiteral("alert.imageProcessingInProgress.title")),
            {KVMainEditorWindowController::applicationName()});
        const AlertAnswer answer = runSuppressibleAlert(title,
            Localizer::localizedStringForKey(QStringLiteral("alert.imageProcessingInProgress.info")), false,
            KVAlertStyle::warning, Localizer::localizedStringForKey(QStringLiteral("button-yes")),
            Localizer::localizedStringForKey(QStringLiteral("button-no")), QString());
        // No, or an aborted alert, cancels the quit.
        if (answer.response != KVModalResponse::firstButton)
            return TerminateReply::cancel;
        // The batch may have finished while the question was shown; its output is then complete
        // and stays.
        if (isProcessing() && batch == m_batch.batchNumber())
            stopProcessing();
    }
    // Reached as well when no batch runs, so unsaved presets are always asked about.
    return askAboutUnsavedPresetChanges();
}

bool AppDelegate::requestQuit()
{
    // A batch that is stopping takes no command; a quit that stopped it goes on by itself.
    if (m_batch.isStopping())
        return false;
    if (applicationShouldTerminate() == TerminateReply::cancel)
        return false;
    // exit() rather than quit(): quit() first closes every window, and the main window's close
    // would ask the questions again, where a Cancel would drop the quit the user has confirmed.
    QCoreApplication::exit(0);
    // Reached after exit(0) has asked the event loop to end; true tells the caller that the quit
    // went ahead.
    return true;
}

void AppDelegate::applicationWillTerminate()
{
    // Ended without the questions (logout, a signal): a running batch is stopped and what it wrote
    // removed, as when the user stops it.
    if (isProcessing())
        stopProcessing();
    platform::NotificationCenter::defaultCenter().removeObservers(this);
    platform::NotificationCenter::defaultCenter().removeObservers(&m_presetStore);
    // The window frame is saved on every termination path that calls this, whether or not a batch
    // was stopped.
    m_mainEditorController->saveFrame();
    m_feedbackReporter.endSession();
}

void AppDelegate::runAlertWithTitle(const QString &title, const QString &info, KVAlertStyle style)
{
    runAlert(title, info, style);
}

void AppDelegate::processDraggedOrOpenedItems(const QStringList &paths)
{
    if (m_fileIntake) {
        m_fileIntake(paths);
        return;
    }
    // Paths pile up in arrival order and go, as a single call, to the next intake that
    // setFileIntake installs.
    m_pathsAwaitingIntake << paths;
    qCInfo(lcApp).noquote()
        << QStringLiteral("%1 item(s) kept until files can be taken in.").arg(paths.size());
}

void AppDelegate::setFileIntake(std::function<void(const QStringList &)> intake)
{
    m_fileIntake = std::move(intake);
    // exchange empties the kept list before the intake receives it, so those paths are handed over
    // only once.
    if (m_fileIntake && !m_pathsAwaitingIntake.isEmpty())
        m_fileIntake(std::exchange(m_pathsAwaitingIntake, {}));
}

KVMainEditorViewController *AppDelegate::mainEditorVC() const
{
    return m_mainEditorController ? m_mainEditorController->mainEditorVC() : nullptr;
}

void AppDelegate::updateStartButtonState()
{
    if (KVMainEditorViewController *editor = mainEditorVC())
        editor->updateStartButtonState();
}

void AppDelegate::presetChanged()
{
    m_presetStore.presetChanged();
}

KVPresetConfiguration AppDelegate::currentConfiguration() const
{
    KVPresetConfiguration configuration;
    // Copies only the KVSettings part of the configuration from the live settings, then adds the
    // output folder; the configuration's other fields keep their defaults.
    static_cast<KVSettings &>(configuration) = m_settings;
    configuration.savePath = m_savePath;
    return configuration;
}

void AppDelegate::bringMainWindowToFront()
{
    KVMainEditorWindowController *window = m_mainEditorController.get();
    // Clears only the minimized flag, so other states such as maximized are kept.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
