#pragma once

#include "app/Alerts.h"
#include "app/MainMenu.h"
#include "engine/KVBatch.h"
#include "model/KVPresetStore.h"
#include "model/KVPresetStoreDelegate.h"
#include "model/KVSettings.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AppDelegateEditorHost;
class AppDelegateMenuHost;
class AppDelegateScreenHost;
class KVMainMenu;
class FeedbackReporter;
class KVAboutWindowController;
class KVWatermarkQuickTourWindowController;
class KVWelcomeWindowController;
class KVMainEditorViewController;
class KVMainEditorWindowController;
class KVPresetWindowController;
class KVPresetsPopUpController;
class QMenu;
class Updater;

namespace platform {
class UserDefaults;
}

/// The application's delegate and the owner of its shared state: the photos to process and the
/// folders they came from, the five settings objects, the state of a running batch, the presets,
/// and the main window. It lives for the whole run and is used on the main thread only. Its
/// screens see it through narrow hosts (`KVEditorHost`, `KVMainWindowHost`, `KVSuccessHost`) and
/// signals, never through `shared()`.
///
/// The launch runs in two steps, `applicationWillFinishLaunching` before the event loop starts and
/// `applicationDidFinishLaunching` from it. Files handed to the application (command line, a
/// second launch) are held until the launch has finished.
class AppDelegate : public QObject, public KVPresetStoreDelegate
{
    Q_OBJECT

public:
    enum class TerminateReply {
        terminateNow,
        cancel,
    };

    /// Creates the state, the main window (not shown yet) with its menu bar, and registers the
    /// default values of the user defaults in `defaults`. The first delegate created becomes the
    /// one `shared()` answers.
    AppDelegate(
        platform::UserDefaults &defaults, FeedbackReporter &feedbackReporter, QObject *parent = nullptr);
    ~AppDelegate() override;

    /// The application's delegate; null when none exists.
    static AppDelegate *shared();

    /// The width of the batch queue: the user default "maxConcurrentOperationCount" when it holds
    /// an integer from 1 to 20, else 5.
    static int batchQueueWidth(const platform::UserDefaults &defaults);

    // Shared state (see the class comment).
    /// The photo types the intake takes, by file name extension.
    const QStringList &supportedFileTypes() const { return m_supportedFileTypes; }
    /// The photos listed for the batch, in the gallery's order.
    const QStringList &pathsToProcess() const { return m_pathsToProcess; }
    void setPathsToProcess(const QStringList &paths) { m_pathsToProcess = paths; }
    /// The folders taken in whole, each with the output folder that mirrors it (assigned when a
    /// batch starts).
    const QMap<QString, QString> &rootFoldersDictionary() const { return m_rootFoldersDictionary; }
    void setRootFoldersDictionary(const QMap<QString, QString> &folders)
    {
        m_rootFoldersDictionary = folders;
    }
    /// Leaves only the photos the last batch could not process listed, and forgets the folders.
    void keepOnlyFailedPhotos();
    /// The live watermark stack and the five settings objects, as the editor shows them.
    KVSettings &settings() { return m_settings; }
    const KVSettings &settings() const { return m_settings; }
    /// The output folder last chosen or applied from a preset; none before either.
    const std::optional<QString> &savePath() const { return m_savePath; }
    void setSavePath(const std::optional<QString> &path) { m_savePath = path; }
    /// The named presets, the current preset's key and its edited mark.
    KVPresetStore &presetStore() { return m_presetStore; }
    const KVPresetStore &presetStore() const { return m_presetStore; }
    bool hasUnsavedPresetChanges() const { return m_presetStore.hasUnsavedPresetChanges(); }

    /// The batch run: its queue, counters, output folder and reservations.
    KVBatch &batch() { return m_batch; }
    const KVBatch &batch() const { return m_batch; }
    bool isProcessing() const { return m_batch.isProcessing(); }

    KVMainEditorWindowController *mainEditorController() const { return m_mainEditorController.get(); }
    /// The editor screen of the main window; null when it has none.
    KVMainEditorViewController *mainEditorVC() const;
    Updater *updater() const { return m_updater; }
    /// The menu bar's menus, bound to the delegate's commands.
    KVMainMenu *mainMenu() const { return m_mainMenu; }
    /// Where the main menu's commands are performed; windows and screens made elsewhere register
    /// theirs here.
    AppDelegateMenuHost &menuHost() { return *m_menuHost; }

    /// The font-family menu, once built. Storing a menu announces "fontListDidFinishBuilding".
    QMenu *fontListMenu() const;
    void setFontListMenu(QMenu *menu);
    /// Lists the installed fonts on a worker thread, then makes the menu from the list on the
    /// main thread and stores it. The launch calls it once.
    void buildFontListMenuInBackground();

    // Launch and life cycle.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    bool hasFinishedLaunching() const { return m_hasFinishedLaunching; }
    /// Files handed over by the desktop: ignored while a batch runs; otherwise the main window
    /// comes to the front and the files go to the intake. Held until the launch has finished.
    void openFiles(const QStringList &paths);
    /// The user started the application again: the main window comes to the front.
    bool applicationShouldHandleReopen();
    /// The quit questions: a running batch is stopped (or the quit cancelled), then unsaved preset
    /// changes are saved, dropped or the quit cancelled.
    TerminateReply applicationShouldTerminate();
    /// Asks the quit questions once and, when they allow it, ends the application's event loop
    /// (windows are not asked to close first); false when the quit was cancelled, or refused
    /// because a batch is stopping.
    bool requestQuit();
    void applicationWillTerminate();

    // Secondary windows (AppDelegateWindows.cpp), each made on first use and kept for the run.
    /// Runs the welcome window modally; returns once it has closed.
    void runWelcomeWindowModal();
    /// Shows the about window in front (it is not modal).
    void menuItemActionShowAbout();
    /// Runs the watermark quick tour modally, its animation from the first frame.
    void menuItemActionWatermarkQuickTour();
    /// For the moment the user turns the watermarks on: the first time ever, notes under
    /// "watermarkQuickTourWasShown" that the tour was shown and then runs it. True when it ran.
    bool showWatermarkQuickTourIfFirstTime();
    KVWelcomeWindowController *welcomeWindowController() const { return m_welcomeWindowController.get(); }
    KVAboutWindowController *aboutWindowController() const { return m_aboutWindowController.get(); }
    KVWatermarkQuickTourWindowController *watermarkQuickTourController() const
    {
        return m_watermarkQuickTourController.get();
    }

    /// A one-button message for any part of the application.
    void runAlertWithTitle(const QString &title, const QString &info, KVAlertStyle style);

    /// Takes dropped or opened files and folders into the batch through the file intake
    /// (`takeInItems` unless another intake was installed). Without an intake the paths are kept,
    /// in order, in `pathsAwaitingIntake`, and handed to the next one installed.
    void processDraggedOrOpenedItems(const QStringList &paths);
    void setFileIntake(std::function<void(const QStringList &)> intake);
    QStringList pathsAwaitingIntake() const { return m_pathsAwaitingIntake; }

    // File intake (AppDelegateIntake.cpp).
    /// Adds the photos among `paths` to `pathsToProcess`: folders are walked at every depth and
    /// recorded in `rootFoldersDictionary`; only the supported types are taken (by name), animated
    /// GIF images are refused with one alert per call, and a path already listed is not added
    /// again. Then the gallery shows the list with the first photo taken in selected, or the user
    /// is told that nothing could be added. Photos and folders left out for a reason of their own
    /// (pipes and devices named like photos, photos or folders that cannot be opened, folders
    /// Korvane wrote photos into) are named in one alert with their reasons, also as the reason
    /// why nothing was added; files that are not photos go unmentioned when photos were added.
    void takeInItems(const QStringList &paths);
    /// Asks for photos and folders and takes them in.
    void showOpenPanel();
    /// Removes the entry at `index` of `pathsToProcess`; false when there is none.
    bool removeImageAt(qint64 index);

    /// Asks the user for photos and folders: the chosen paths, or none when cancelled.
    using OpenPanelRunner = std::function<std::optional<QStringList>(const QStringList &allowedTypes)>;
    /// Asks the user for the batch's output folder, starting in the given folder (may be empty):
    /// the chosen folder, or none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(const QString &startingFolder)>;
    /// Replace the dialogs (tests; an empty function restores the dialog).
    void setOpenPanelRunner(OpenPanelRunner runner);
    void setFolderChooser(FolderChooser chooser);

    // Batch run (AppDelegateBatch.cpp).
    /// The names of the settings the batch applies, in the order watermark, resize, optimize,
    /// format, metadata, rename.
    QStringList enabledSettingsNames() const;
    /// Photos are listed and at least one setting would change them.
    bool canStartProcessing() const;
    /// Asks for the output folder, checks it, and queues one operation per photo while the
    /// processing screen shows. Does nothing when no batch can start or one is running.
    void startProcessing();
    /// Counts one photo of the running batch; after the last one the success screen shows.
    void didFinishProcessing(const KVPhotoOutcome &outcome);
    /// Stops the running batch, removes what it wrote and returns to the editor. Does nothing
    /// while the batch is stopping.
    void cancelProcessing();
    /// Stops the running batch and removes what it wrote; the batch's fields are reset and the
    /// editor takes input again, whichever screen shows. While the photos in hand come to a stop,
    /// the event loop goes on (windows repaint), the processing screen shows that it is stopping,
    /// and the user's input is dropped. Does nothing while the batch is stopping.
    void stopProcessing();
    /// Stops every operation, waits for them and removes what the batch wrote; the batch's fields
    /// and the screen stay as they are.
    void doCancelProcessing();
    /// Removes the files and folders that the batch created, and nothing else.
    void removeCompletedFiles();

    /// Marks the current preset as edited.
    void presetChanged();

    // Preset commands (AppDelegatePresets.cpp), by the current preset's key. Save, Rename and
    // Delete do nothing for the default preset, and nothing without the editor.
    /// Stores the settings under the current preset; false when refused or not written.
    bool menuItemActionSaveCurrentPreset();
    void menuItemActionSaveCurrentPresetAs();
    void menuItemActionRenameCurrentPreset();
    /// Asks, then removes the current preset and applies the default preset.
    void menuItemActionDeleteCurrentPreset();
    /// Asks for a new name in the preset name sheet and stores the settings under it: 1 when a
    /// preset was stored, 0 when cancelled or not written.
    int saveCurrentPresetAs();
    /// The preset name sheet, made on first use and kept.
    KVPresetWindowController *presetWindowController();
    /// Until the user has answered it: offers to import the presets of the earlier generation,
    /// when their store holds at least two entries. Without such a store it is never offered.
    void offerOldPresetImportOnFirstLaunch();
    /// Tells the user, in an alert, that the preset store was found damaged and where the copy of
    /// it is kept; nothing when it was read whole.
    void tellAboutDamagedPresetStore();
    /// Converts earlier presets and adds them to the store file beside the user's own.
    void importPresetsFromDictionary(const QVariantMap &oldPresets);
    /// The quit question about unsaved preset changes (after a batch question, if any).
    TerminateReply askAboutUnsavedPresetChanges();

    // What the preset store needs of the application: the live configuration, and whether the
    // editor is there to show the preset list and an applied preset.
    KVPresetConfiguration currentConfiguration() const override;
    bool hasEditor() const override { return mainEditorVC() != nullptr; }

    /// The editor's preset pop-up: its list, the current preset's title and the user's choices.
    KVPresetsPopUpController &presetsPopUp() { return *m_presetsPopUp; }

    /// Applies the current preset: the watermark stack, the five settings and the output folder
    /// (the desktop folder when the preset has none) are replaced by the preset's, without
    /// announcing an edit, and the edited mark is cleared. Nothing changes when the store holds no
    /// preset under the current key.
    void loadCurrentPreset();
    /// The editor's Start button is enabled when a batch can start.
    void updateStartButtonState();

    void bringMainWindowToFront();

private:
    // The editor changes the photo list in place.
    friend class AppDelegateEditorHost;

    void batchProgressed(qint64 processed, qint64 total);
    void batchFinished(qint64 total, qint64 failed, const QString &outputDirectoryPath);
    std::optional<QString> chooseOutputFolder();

    const QStringList m_supportedFileTypes;
    QStringList m_pathsToProcess;
    QMap<QString, QString> m_rootFoldersDictionary;
    std::optional<QString> m_savePath;
    KVPresetStore m_presetStore;
    platform::UserDefaults &m_defaults;
    FeedbackReporter &m_feedbackReporter;
    KVSettings m_settings;
    KVBatch m_batch;
    std::unique_ptr<KVMainEditorWindowController> m_mainEditorController;
    std::unique_ptr<KVAboutWindowController> m_aboutWindowController;
    std::unique_ptr<KVWelcomeWindowController> m_welcomeWindowController;
    std::unique_ptr<KVWatermarkQuickTourWindowController> m_watermarkQuickTourController;
    Updater *m_updater = nullptr;
    QPointer<KVPresetWindowController> m_presetWindowController;
    std::unique_ptr<KVPresetsPopUpController> m_presetsPopUp;
    std::unique_ptr<AppDelegateMenuHost> m_menuHost;
    KVMainMenu *m_mainMenu = nullptr;
    QPointer<QMenu> m_fontListMenu;
    bool m_hasFinishedLaunching = false;
    QList<QStringList> m_heldOpenRequests;
    std::function<void(const QStringList &)> m_fileIntake;
    QStringList m_pathsAwaitingIntake;
    std::unique_ptr<AppDelegateEditorHost> m_editorHost;
    std::unique_ptr<AppDelegateScreenHost> m_screenHost;
    OpenPanelRunner m_openPanelRunner;
    FolderChooser m_folderChooser;
};

/// Asks the user whether usage statistics may be recorded, when the user defaults hold no value
/// at all for "SendStatistics" (registered defaults count as a value, so after the launch's
/// registration it never asks). Stores the answer and applies it. True when it asked.
bool askForStatisticsConsentIfNeeded(platform::UserDefaults &defaults);

/// Applies "SendStatistics" to the usage statistics: its value when the user defaults hold one,
/// else off; and gives them the application's identity.
void configureUsageStatistics(const platform::UserDefaults &defaults);
