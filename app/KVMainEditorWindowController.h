#pragma once

#include "app/KVViewTag.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class KVMainEditorViewController;
class KVMainWindowHost;
class KVTitlebarAccessoryViewController;
class KVProcessingViewController;
class KVSuccessViewController;
class QTimer;
class QVBoxLayout;

namespace platform {
class UserDefaults;
}

/// The application's one window. It holds the three screens that take turns in it (the editor,
/// the processing screen and the success screen), switches between them with `showViewWithTag`,
/// keeps its frame between runs under "MainWindowFrame", and takes files and folders dropped on it
/// while the editor shows and no batch runs, handing them to the application through its host.
///
/// The screens' views are given to the window (`setScreenView`); until a screen's own view exists
/// the window holds an empty page for it.
class KVMainEditorWindowController : public QMainWindow
{
    Q_OBJECT

public:
    static QString frameAutosaveName() { return QStringLiteral("MainWindowFrame"); }

    explicit KVMainEditorWindowController(platform::UserDefaults &defaults, QWidget *parent = nullptr);
    ~KVMainEditorWindowController() override;

    /// The host answers for the application; it must outlive the window (null: none, and then
    /// the title names no photo, drops go nowhere and closing needs no answer).
    void setHost(KVMainWindowHost *host) { m_host = host; }

    /// The container into which the current screen's view is placed.
    QWidget *mainView() const { return m_mainView; }
    /// The view shown now; none before the first switch or after a switch to a missing screen.
    QWidget *currentView() const { return m_currentView; }
    KVViewTag currentViewTag() const { return m_currentViewTag; }

    /// Gives the window a screen's view (the window takes it over; an earlier view of that screen
    /// is deleted). Null leaves the screen without a view.
    void setScreenView(KVViewTag tag, QWidget *view);
    QWidget *screenView(KVViewTag tag) const;
    void setEditorView(QWidget *view) { setScreenView(KVViewTag::editor, view); }

    /// The controllers of the three screens, when the screen's view is one.
    KVMainEditorViewController *mainEditorVC() const;
    KVProcessingViewController *processingVC() const;
    KVSuccessViewController *successVC() const;

    /// Hangs `accessory` under the menu bar, above the screens (the window takes it over). Null
    /// leaves the window without one.
    void addTitlebarAccessoryViewController(KVTitlebarAccessoryViewController *accessory);
    KVTitlebarAccessoryViewController *titlebarAccessory() const;

    /// Where the title finds the editor's selected photo (none: no selection).
    void setSelectedIndexProvider(std::function<std::optional<qint64>()> provider);

    /// Shows the screen of `tag` and sets the window title; the processing screen is prepared for
    /// a new batch first. A screen without a view leaves the window without a screen and the
    /// current tag as it was.
    void showViewWithTag(KVViewTag tag);

    /// The application's name from the bundle, else "Korvane".
    static QString applicationName();
    /// "<name>" or, with a selected photo, "<name> — <position of total>".
    static QString windowTitleFor(
        const QString &applicationName, std::optional<qint64> selectedIndex, qint64 count);

    /// Restores the frame saved under "MainWindowFrame"; without one the window gets its default
    /// size, centred on the screen. True when a saved frame was restored.
    bool restoreFrame();
    void saveFrame();

    /// Whether a drag may drop here now: only in the editor screen and while no batch runs.
    bool acceptsDrops() const;

    /// Announces that the window moved to another screen.
    void windowDidChangeScreen();

Q_SIGNALS:
    /// Emitted when a screen is about to be shown, before its view is placed (the processing
    /// screen prepares itself for the new batch here).
    void willShowScreen(KVViewTag tag);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static std::size_t indexOf(KVViewTag tag) { return static_cast<std::size_t>(tag); }
    void scheduleFrameSave();

    platform::UserDefaults &m_defaults;
    KVMainWindowHost *m_host = nullptr;
    QWidget *m_mainView;
    QVBoxLayout *m_mainLayout;
    std::array<QPointer<QWidget>, 3> m_screens;
    QPointer<QWidget> m_currentView;
    QPointer<KVTitlebarAccessoryViewController> m_titlebarAccessory;
    KVViewTag m_currentViewTag = KVViewTag::editor;
    std::function<std::optional<qint64>()> m_selectedIndexProvider;
    QTimer *m_frameSaveTimer;
    bool m_screenChangeConnected = false;
};
