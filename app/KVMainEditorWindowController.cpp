/*
 * Builds the application's single main window as a column in m_mainView: the titlebar accessory
 * sits at the top, and at most one screen view below it. Screen views are kept in m_screens,
 * indexed by tag. showViewWithTag sets the title, prepares the processing screen, emits
 * willShowScreen, then swaps the shown view. The window frame is restored from UserDefaults in the
 * constructor and written back through a debounced single-shot timer, and again on close. Drops
 * pass through acceptsDrops, are converted to local paths and go to the host, which also answers
 * whether a close may quit.
 */
#include "app/KVMainEditorWindowController.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVMainView.h"
#include "app/KVMainWindowHost.h"
#include "app/KVProcessingViewController.h"
#include "app/KVSuccessViewController.h"
#include "app/KVTitlebarAccessoryViewController.h"
#include "model/KVNotification.h"
#include "model/Localizer.h"
#include "platform/Bundle.h"
#include "platform/NativePaths.h"
#include "platform/NotificationCenter.h"
#include "platform/StringFormat.h"
#include "platform/UserDefaults.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Used only when no saved frame restores; the size is clamped to the screen, so on an 800x600
// available area the window becomes 800x600, centred.
constexpr QSize defaultWindowSize(1180, 760);
// Moves and resizes come in bursts; the frame is written once they settle.
constexpr int frameSaveDelayMs = 400;

// Each screen gets an empty page until its real view is set; setScreenView deletes the page when
// it is replaced.
QWidget *makePlaceholderScreen(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("placeholderScreen"));
    return page;
}

} // namespace

// The layout is built on m_mainView, so m_mainView must stay declared before m_mainLayout in the
// header for this initialiser order to hold.
KVMainEditorWindowController::KVMainEditorWindowController(platform::UserDefaults &defaults, QWidget *parent)
    : QMainWindow(parent)
    , m_defaults(defaults)
    , m_mainView(new KVMainView(this))
    , m_mainLayout(new QVBoxLayout(m_mainView))
    , m_frameSaveTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("mainEditorWindow"));
    m_mainView->setObjectName(QStringLiteral("mainView"));
    // No margins or spacing, so the accessory and the screen fill the column edge to edge.
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    setCentralWidget(m_mainView);

    // The window's own dark background, behind every screen; the menu bar keeps the desktop's look.
    QPalette background = m_mainView->palette();
    background.setColor(QPalette::Window, QColor::fromRgbF(17 / 255.0, 17 / 255.0, 17 / 255.0, 1.0));
    m_mainView->setPalette(background);
    m_mainView->setAutoFillBackground(true);
    setMouseTracking(true);
    // Drops are always offered to the widget; each event is then accepted or refused by
    // acceptsDrops.
    setAcceptDrops(true);

    // Added before the screens, so the accessory takes layout index 0 and every screen is added
    // after it.
    addTitlebarAccessoryViewController(new KVTitlebarAccessoryViewController);
    for (KVViewTag tag : {KVViewTag::editor, KVViewTag::processing, KVViewTag::success})
        setScreenView(tag, makePlaceholderScreen(m_mainView));

    // Every start restarts the countdown, so a burst of moves and resizes produces one save, 400
    // ms after the last event.
    m_frameSaveTimer->setSingleShot(true);
    m_frameSaveTimer->setInterval(frameSaveDelayMs);
    connect(m_frameSaveTimer, &QTimer::timeout, this, &KVMainEditorWindowController::saveFrame);

    // Runs before the window is visible, so the geometry changes it makes do not schedule a save.
    restoreFrame();
    // No host or provider is set yet, so the first title is the bare application name.
    showViewWithTag(KVViewTag::editor);
}

KVMainEditorWindowController::~KVMainEditorWindowController() = default;

void KVMainEditorWindowController::setScreenView(KVViewTag tag, QWidget *view)
{
    // A reference into the array, so the assignment below replaces the stored view. The QPointer
    // goes null if the view is deleted elsewhere.
    QPointer<QWidget> &slot = m_screens[indexOf(tag)];
    // Giving the same view again does nothing, which keeps the delete below from destroying the
    // view being given.
    if (slot == view)
        return;
    // Read before the delete, because deleting the view also nulls m_currentView.
    const bool wasShown = slot && slot == m_currentView;
    if (slot) {
        m_mainLayout->removeWidget(slot);
        delete slot.data();
    }
    slot = view;
    if (view) {
        // The new view stays parented but hidden and outside the layout; only showViewWithTag
        // places it.
        view->setParent(m_mainView);
        view->hide();
    }
    // A screen replaced while it shows is shown again with its new view.
    if (wasShown && m_currentViewTag == tag)
        showViewWithTag(tag);
}

void KVMainEditorWindowController::addTitlebarAccessoryViewController(
    KVTitlebarAccessoryViewController *accessory)
{
    if (!accessory)
        return;
    // Deleting a null pointer does nothing, so the first accessory replaces nothing.
    delete m_titlebarAccessory.data();
    accessory->setParent(m_mainView);
    // First in the column: the screens that take turns come after it.
    m_mainLayout->insertWidget(0, accessory);
    accessory->show();
    m_titlebarAccessory = accessory;
}

KVTitlebarAccessoryViewController *KVMainEditorWindowController::titlebarAccessory() const
{
    return m_titlebarAccessory;
}

QWidget *KVMainEditorWindowController::screenView(KVViewTag tag) const
{
    return m_screens[indexOf(tag)];
}

KVMainEditorViewController *KVMainEditorWindowController::mainEditorVC() const
{
    return qobject_cast<KVMainEditorViewController *>(screenView(KVViewTag::editor));
}

KVProcessingViewController *KVMainEditorWindowController::processingVC() const
{
    return qobject_cast<KVProcessingViewController *>(screenView(KVViewTag::processing));
}

KVSuccessViewController *KVMainEditorWindowController::successVC() const
{
    return qobject_cast<KVSuccessViewController *>(screenView(KVViewTag::success));
}

void KVMainEditorWindowController::setSelectedIndexProvider(std::function<std::optional<qint64>()> provider)
{
    m_selectedIndexProvider = std::move(provider);
}

QString KVMainEditorWindowController::applicationName()
{
    const QVariant name = platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleName"));
    // Falls back to the fixed name when the key is missing or its value is not a string.
    return name.typeId() == QMetaType::QString ? name.toString() : QStringLiteral("Korvane");
}

QString KVMainEditorWindowController::windowTitleFor(
    const QString &applicationName, std::optional<qint64> selectedIndex, qint64 count)
{
    if (!selectedIndex)
        return applicationName;
    // The position is filled into the localised format alone, so that a "%" in the name is text.
    const QString position =
        platform::formatString(Localizer::localizedStringForKey(QStringLiteral("preview.currentImageFormat")),
            {*selectedIndex + 1, count});
    return applicationName + QStringLiteral(" — ") + position;
}

void KVMainEditorWindowController::showViewWithTag(KVViewTag tag)
{
    const QString name = applicationName();
    QString title = name;
    // The position appears only when the editor screen is shown, has a view, and both the provider
    // and the host are set; every other case gets the bare name.
    if (tag == KVViewTag::editor && screenView(KVViewTag::editor) && m_selectedIndexProvider && m_host)
        title = windowTitleFor(name, m_selectedIndexProvider(), m_host->photoCount());
    setWindowTitle(title);

    QWidget *view = screenView(tag);
    if (tag == KVViewTag::processing) {
        if (KVProcessingViewController *processing = processingVC())
            processing->prepareForUse(m_host ? m_host->photoCount() : 0);
    }
    if (view)
        Q_EMIT willShowScreen(tag);
    // The old view leaves even when the new tag has no view, which leaves the window blank.
    if (m_currentView) {
        m_mainLayout->removeWidget(m_currentView);
        m_currentView->hide();
        m_currentView = nullptr;
    }
    if (!view)
        return;
    // The tag changes only when a view is actually shown.
    m_currentViewTag = tag;
    m_mainLayout->addWidget(view);
    view->show();
    m_currentView = view;
    view->setFocus();
}

bool KVMainEditorWindowController::restoreFrame()
{
    const QByteArray frame = m_defaults.object(frameAutosaveName()).toByteArray();
    // restoreGeometry rejects malformed data, and that case falls through to the default frame as
    // well.
    if (!frame.isEmpty() && restoreGeometry(frame))
        return true;
    resize(defaultWindowSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(), defaultWindowSize.boundedTo(screen->availableGeometry().size()));
        centred.moveCenter(screen->availableGeometry().center());
        setGeometry(centred);
    }
    return false;
}

void KVMainEditorWindowController::saveFrame()
{
    // Stopping the timer cancels any pending debounced save, because closeEvent calls this method
    // directly.
    m_frameSaveTimer->stop();
    m_defaults.setObject(frameAutosaveName(), saveGeometry());
}

void KVMainEditorWindowController::scheduleFrameSave()
{
    // Changes made while the window is hidden, such as restoreFrame's own resize, are never
    // written.
    if (isVisible())
        m_frameSaveTimer->start();
}

bool KVMainEditorWindowController::acceptsDrops() const
{
    if (m_host && m_host->isProcessing())
        return false;
    // m_currentView is null after a switch to a screen that has no view, so drops are refused then
    // too.
    return m_currentViewTag == KVViewTag::editor && m_currentView;
}

void KVMainEditorWindowController::windowDidChangeScreen()
{
    platform::NotificationCenter::defaultCenter().post(
        rawValue(KVNotification::mainEditorWindowDidChangeScreen));
}

void KVMainEditorWindowController::dragEnterEvent(QDragEnterEvent *event)
{
    // The enter event gets the same check, so a drag is accepted or refused from its first event.
    dragMoveEvent(event);
}

void KVMainEditorWindowController::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrops() && event->mimeData()->hasUrls()) {
        // Copy, so the source keeps its files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KVMainEditorWindowController::dropEvent(QDropEvent *event)
{
    if (!acceptsDrops()) {
        event->ignore();
        return;
    }
    // The drop is accepted even when it yields no local path; in that case nothing reaches the
    // host.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Only files on this computer can be taken in; remote locations give no path.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (const QString path = platform::NativePaths::fromLocalFileUrl(url); !path.isEmpty())
            paths << path;
    }
    if (m_host && !paths.isEmpty())
        m_host->takeInDroppedItems(paths);
}

void KVMainEditorWindowController::closeEvent(QCloseEvent *event)
{
    // Saved before the host is asked, so the frame is kept whether or not the quit goes ahead.
    saveFrame();
    // Closing the window quits the application, through the same questions as Quit.
    if (m_host && !m_host->requestQuit()) {
        // An ignored close event keeps the window open.
        event->ignore();
        return;
    }
    event->accept();
}

void KVMainEditorWindowController::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    scheduleFrameSave();
}

void KVMainEditorWindowController::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    scheduleFrameSave();
}

void KVMainEditorWindowController::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // windowHandle() can be null before the native window exists; the flag keeps repeated shows
    // from connecting again.
    if (!m_screenChangeConnected && windowHandle()) {
        m_screenChangeConnected = true;
        connect(windowHandle(), &QWindow::screenChanged, this,
            &KVMainEditorWindowController::windowDidChangeScreen);
    }
}
