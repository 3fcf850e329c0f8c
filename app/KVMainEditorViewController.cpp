/*
 * Runs the gallery strip under the preview. The host's list of paths is shown as thumbnails in a
 * collection view, and those thumbnails are filled from a cache and a request queue. One photo is
 * selected at a time, and selecting it sets the preview path. Every change to the host's list is
 * followed by reloadDataWithItems, whose completion callback picks the photo to select. The
 * constructor builds the screen, links finished thumbnails to reloads of their indexes, shows the
 * preview and the gallery, and then observes notifications. The destructor cuts observers and
 * delegates before the members are destroyed.
 */
#include "app/KVMainEditorViewController.h"

#include "app/Alerts.h"
#include "app/KVEditorHost.h"
#include "controls/KVFadingScrollView.h"
#include "controls/KVGalleryButton.h"
#include "controls/KVImageExtras.h"
#include "controls/KVTeardown.h"
#include "controls/KVThumbnailPreviewArea.h"
#include "editor/KVPreviewRefresh.h"
#include "editor/KVRotationControlAnswers.h"
#include "editor/KVRotationControlView.h"
#include "gallery/BCCollectionViewTCX.h"
#include "gallery/KVThumbnailCache.h"
#include "gallery/KVThumbnailQueue.h"
#include "gallery/KVThumbnailViewController.h"
#include "model/KVNotification.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVTableView.h"
#include "platform/FileTypes.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The strip and its grid lie on the gallery's area and share its grey.
const QColor galleryGrey = KVThumbnailPreviewArea::color();
// Height of the thumbnail strip and the least height of its holder. windowScreenChanged sets it
// again on the scroll view.
constexpr int stripHeight = 35;

} // namespace

// The modifier source and the menu presenter are held as callables. By default they read the live
// keyboard modifiers and run a menu modally at the given point.
KVMainEditorViewController::KVMainEditorViewController(KVEditorHost *host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_thumbnailCache(std::make_shared<KVThumbnailCache>())
    , m_thumbnailQueue(std::make_unique<KVThumbnailQueue>(m_thumbnailCache))
    , m_modifierSource([] { return QGuiApplication::keyboardModifiers(); })
    , m_menuPresenter([](QMenu *menu, const QPoint &position) { menu->exec(position); })
{
    buildScreen();
    // A finished thumbnail reloads only the indexes it was requested for, not the whole strip.
    connect(m_thumbnailQueue.get(), &KVThumbnailQueue::thumbnailFinished, this,
        [this](const QString &, const IndexSet &indexes) {
            if (m_thumbnailCollectionView)
                m_thumbnailCollectionView->reloadDataForIndexes(indexes);
        });
    changePreview();
    // -1 means no chosen index: the reload keeps the current or remembered photo, or falls back to
    // the first.
    reloadGalleryWithIndexOfItemToSelect(-1);
    observeNotifications();
}

KVMainEditorViewController::~KVMainEditorViewController()
{
    // Child signals and notification observers are cut first. Then the dial's delegate and the
    // table's data source are cleared, and the options controller is released while the table
    // still exists.
    KVTeardown::disconnectDescendants(this);
    platform::NotificationCenter::defaultCenter().removeObservers(this);
    if (m_rotationControlView)
        m_rotationControlView->setDelegate(nullptr);
    if (m_tableViewOptions)
        m_tableViewOptions->setDataSource(nullptr);
    m_optionsController.reset();
    // The grid and the scroll view must not call back into a half-destroyed editor.
    if (m_galleryScrollView)
        m_galleryScrollView->setFadeDelegate(nullptr);
    // The grid's delegate, this editor, is cleared before the grid is deleted.
    if (m_thumbnailCollectionView) {
        m_thumbnailCollectionView->setDelegate(nullptr);
        delete m_thumbnailCollectionView;
    }
}

void KVMainEditorViewController::buildGallery(QWidget *column)
{
    // The column must already have a QVBoxLayout; buildScreen makes it before calling here.
    auto *layout = static_cast<QVBoxLayout *>(column->layout());
    auto *bar = new KVThumbnailPreviewArea(column);
    bar->setObjectName(QStringLiteral("galleryBar"));
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, galleryGrey);
    barPalette.setColor(QPalette::WindowText, QColor(170, 170, 170));
    barPalette.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    bar->setPalette(barPalette);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    barLayout->setSpacing(8);

    // Add and remove are small secondary gallery buttons; Start is the primary one.
    auto toolButton = [&](const QString &title, const char *toolTip,
                          void (KVMainEditorViewController::*action)()) {
        auto *button = new KVGalleryButton(title, bar);
        button->setIsPrimary(false);
        QFont glyphFont = button->font();
        glyphFont.setPixelSize(18);
        button->setFont(glyphFont);
        button->setFixedWidth(34);
        button->setToolTip(text(toolTip));
        // A click leaves the focus where it was: the remove button hides under the pointer when the
        // last photo goes, which would hand a held focus on to the next control.
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QAbstractButton::clicked, this, action);
        barLayout->addWidget(button);
        return button;
    };
    m_btnAddToGallery =
        toolButton(QStringLiteral("+"), "gallery.btnAdd.toolTip", &KVMainEditorViewController::addToGallery);

    auto *stripHolder = new QWidget(bar);
    auto *stack = new QStackedLayout(stripHolder);
    // StackAll lays the hint and the strip on top of each other. Which of them shows is set by
    // show and hide in the reload and clear paths.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_lblGalleryHint = new QLabel(text("emptyGallery.hint"), stripHolder);
    m_lblGalleryHint->setAlignment(Qt::AlignCenter);
    // On a narrow window the hint wraps rather than widening the window past its screen, and the
    // bar grows to show all of its lines.
    m_lblGalleryHint->setWordWrap(true);
    stack->addWidget(m_lblGalleryHint);

    m_galleryScrollView = new KVFadingScrollView(stripHolder);
    m_galleryScrollView->setFixedHeight(stripHeight);
    m_galleryScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_galleryScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_galleryScrollView->setFocusPolicy(Qt::NoFocus);
    m_galleryScrollView->setWidgetResizable(false);
    QPalette stripPalette = m_galleryScrollView->palette();
    stripPalette.setColor(QPalette::Window, galleryGrey);
    stripPalette.setColor(QPalette::Base, galleryGrey);
    m_galleryScrollView->setPalette(stripPalette);
    m_galleryScrollView->viewport()->setAutoFillBackground(true);
    stack->addWidget(m_galleryScrollView);
    // As tall as the strip; while the hint shows, the height its lines need at the width there is
    // (a hidden hint takes no part in the layout).
    stripHolder->setMinimumHeight(stripHeight);
    stripHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barLayout->addWidget(stripHolder, 1);

    // U+2212 is the minus sign, used as the remove button's glyph.
    m_btnRemoveFromGallery = toolButton(QStringLiteral("\u2212"), "gallery.btnDelete.toolTip",
        &KVMainEditorViewController::removeFromGallery);

    auto *start = new KVGalleryButton(text("btnStart.title"), bar);
    start->setMinimumWidth(88);
    start->setFocusPolicy(Qt::TabFocus);
    connect(start, &QAbstractButton::clicked, this, &KVMainEditorViewController::startProcessing);
    m_btnStart = start;
    barLayout->addWidget(start);
    layout->addWidget(bar);

    // At first the remove button is hidden and Start is disabled. showAddedPhotos and
    // updateStartButtonState change them later.
    m_btnRemoveFromGallery->hide();
    m_btnStart->setEnabled(false);

    // The grid is made without a parent; setWidget then places it in the scroll view.
    m_thumbnailCollectionView = new BCCollectionViewTCX;
    m_thumbnailCollectionView->setDelegate(this);
    m_thumbnailCollectionView->setBackgroundColor(galleryGrey);
    m_thumbnailCollectionView->setViewLayoutConstraint(0);
    m_galleryScrollView->setWidget(m_thumbnailCollectionView);
    m_galleryScrollView->setFadeDelegate(this);
    // The grid starts at the scroll view's size, at its current position.
    m_thumbnailCollectionView->setGeometry(
        QRect(m_thumbnailCollectionView->pos(), m_galleryScrollView->size()));
}

qint64 KVMainEditorViewController::pathCount() const
{
    // Zero without a host, so gallery code with no host sees an empty list.
    return m_host ? m_host->pathsToProcess().size() : 0;
}

QStringList KVMainEditorViewController::getFilePaths() const
{
    return m_host ? m_host->pathsToProcess() : QStringList();
}

// Each path becomes a QVariant holding a QString; the item handlers below accept only string
// items.
QVariantList KVMainEditorViewController::galleryItems() const
{
    QVariantList items;
    const QStringList paths = getFilePaths();
    items.reserve(paths.size());
    for (const QString &path : paths)
        items.append(path);
    return items;
}

void KVMainEditorViewController::setPreviewImagePath(const std::optional<QString> &path)
{
    m_previewImagePath = path;
    changePreview();
}

void KVMainEditorViewController::changePreview()
{
    Q_EMIT previewRefreshRequested();
    if (m_previewRefresh)
        m_previewRefresh->changePreview();
}

// Filling items ----------------------------------------------------------------------------------

QImage KVMainEditorViewController::photoPlaceholderImage()
{
    // Loaded once from the resources on first use, then returned as the same image.
    static const QImage image(QStringLiteral(":/images/photoPlaceholderImage.png"));
    return image;
}

QImage KVMainEditorViewController::photoLostPlaceholderImage()
{
    static const QImage image(QStringLiteral(":/images/photoLostPlaceholder.png"));
    return image;
}

// A path whose file status cannot be read shows the lost-photo image. A cached thumbnail at the
// strip's pixel ratio is returned as it is. For example, one cached at 1.0 on a 2.0 screen is
// requested again but still returned for now. An uncached path is requested, unless making it
// already failed for this modification time, and shows the placeholder meanwhile.
QImage KVMainEditorViewController::thumbnailForImageAtPath(const QString &path, qint64 index)
{
    const std::optional<platform::Files::FileStatus> file = platform::Files::status(path);
    if (!file)
        return photoLostPlaceholderImage();
    const qreal ratio = m_thumbnailCollectionView ? m_thumbnailCollectionView->devicePixelRatioF() : 1.0;
    if (const auto cached = m_thumbnailCache->image(path)) {
        // A thumbnail made for another screen density is made again; it shows until then.
        if (qFuzzyCompare(cached->devicePixelRatio(), ratio))
            return *cached;
        m_thumbnailQueue->request(path, index, ratio, file->modified);
        return *cached;
    }
    if (!m_thumbnailCache->hasFailed(path, file->modified))
        m_thumbnailQueue->request(path, index, ratio, file->modified);
    return photoPlaceholderImage();
}

void KVMainEditorViewController::collectionViewWillShowViewController(
    BCCollectionView *, QWidget *controller, const QVariant &item, qint64 index)
{
    auto *thumbnail = qobject_cast<KVThumbnailViewController *>(controller);
    // Ignores items that are not strings, views that are not thumbnails, and negative indexes.
    if (item.typeId() != QMetaType::QString || !thumbnail || index < 0)
        return;
    const QString path = item.toString();
    // A reused view that showed another path withdraws that path's pending request, so the old
    // thumbnail is not waited for.
    const QString previous = thumbnail->representedPath();
    if (!previous.isEmpty() && previous != path)
        m_thumbnailQueue->withdraw(previous);
    thumbnail->setRepresentedPath(path);

    const QImage image = thumbnailForImageAtPath(path, index);
    const qreal ratio = thumbnail->devicePixelRatioF();
    // The image is cropped to fill the thumbnail size at the view's own pixel ratio.
    thumbnail->imageView()->setImage(
        KVImageExtras::croppedToFitSize(image, QSizeF(thumbnailWidth(), thumbnailHeight()), ratio));

    // Edges next to the selected photo are hidden. With photo 3 selected, thumbnail 2 hides its
    // trailing edge and thumbnail 4 hides its leading edge; other thumbnails get
    // setHidesTrailingEdge(false).
    if (m_selectedIndex != kNotFound && m_selectedIndex == index + 1)
        thumbnail->setHidesTrailingEdge(true);
    else if (m_selectedIndex != kNotFound && index == m_selectedIndex + 1)
        thumbnail->setHidesLeadingEdge(true);
    else
        thumbnail->setHidesTrailingEdge(false);
}

void KVMainEditorViewController::collectionViewViewControllerBecameInvisible(
    BCCollectionView *, QWidget *controller)
{
    // An item that left the screen no longer waits for its thumbnail.
    if (auto *thumbnail = qobject_cast<KVThumbnailViewController *>(controller)) {
        if (!thumbnail->representedPath().isEmpty())
            m_thumbnailQueue->withdraw(thumbnail->representedPath());
        thumbnail->setRepresentedPath(QString());
    }
}

QSizeF KVMainEditorViewController::cellSizeForCollectionView(BCCollectionView *)
{
    // Cells are 34 tall, inside the 35-pixel strip.
    return QSizeF(thumbnailWidth(), 34);
}

QWidget *KVMainEditorViewController::reusableViewControllerForCollectionView(BCCollectionView *)
{
    return new KVThumbnailViewController;
}

// Selection ---------------------------------------------------------------------------------------

IndexSet KVMainEditorViewController::neighbourSet(qint64 index) const
{
    // The index and its neighbours within the list. With 3 photos, index 0 gives {0, 1} and index
    // 2 gives {1, 2}. Their edges depend on the selection, so these are the thumbnails to redraw
    // when it moves.
    IndexSet set {index};
    if (index > 0)
        set.add(index - 1);
    if (index < pathCount() - 1)
        set.add(index + 1);
    return set;
}

void KVMainEditorViewController::reloadNeighbours(qint64 index)
{
    if (m_thumbnailCollectionView)
        m_thumbnailCollectionView->reloadDataForIndexes(neighbourSet(index));
}

void KVMainEditorViewController::collectionViewDidMarkedItem(
    BCCollectionView *, const QVariant &, qint64 index, QWidget *)
{
    // A marked item updates the selected index and its neighbours' edges but does not change the
    // preview.
    m_selectedIndex = index;
    reloadNeighbours(index);
}

void KVMainEditorViewController::collectionViewDidSelectItem(BCCollectionView *, const QVariant &, QWidget *)
{
    // Only the first selected index counts; with no selection nothing changes.
    const qint64 index = m_thumbnailCollectionView->selectionIndexes().firstIndex();
    if (index == kNotFound)
        return;
    m_selectedIndex = index;
    reloadNeighbours(index);
    // The preview follows only an index within the grid's items that holds a string path.
    const QVariant item = index < m_thumbnailCollectionView->itemCount()
        ? m_thumbnailCollectionView->contentArray().at(index)
        : QVariant();
    if (item.typeId() == QMetaType::QString)
        setPreviewImagePath(item.toString());
}

void KVMainEditorViewController::collectionViewDidDeselectItem(
    BCCollectionView *, const QVariant &, QWidget *)
{
    if (m_selectedIndex == kNotFound)
        return;
    // The neighbours are taken before the index is cleared, since neighbourSet needs it.
    const IndexSet neighbours = neighbourSet(m_selectedIndex);
    // The deselected index is kept so that a reload with no chosen index can select it again.
    m_indexBeforeDeselection = m_selectedIndex;
    m_selectedIndex = kNotFound;
    m_thumbnailCollectionView->reloadDataForIndexes(neighbours);
}

// Gallery operations --------------------------------------------------------------------------------

void KVMainEditorViewController::scrollItemIntoView(qint64 index)
{
    // Moves the clip bounds so the item shows with 2 pixels to spare. For example, with bounds 0
    // to 300 and an item from 280 to 330, the origin becomes 330 − 300 + 2 = 32. Indexes outside
    // the list are ignored.
    if (index < 0 || index >= pathCount())
        return;
    const QRectF item = m_thumbnailCollectionView->rectForViewControllerAtIndex(index);
    const QRectF bounds = m_thumbnailCollectionView->clipBounds();
    if (bounds.x() > item.x())
        m_thumbnailCollectionView->setClipBoundsOrigin(QPointF(item.x() - 2, 0));
    else if (item.right() > bounds.right())
        m_thumbnailCollectionView->setClipBoundsOrigin(QPointF(item.right() - bounds.width() + 2, 0));
    m_galleryScrollView->setNeedsLayout();
}

void KVMainEditorViewController::reloadGalleryWithIndexOfItemToSelect(qint64 index)
{
    // An empty list shows the hint in place of the strip and loads nothing.
    if (pathCount() == 0) {
        m_lblGalleryHint->show();
        m_galleryScrollView->hide();
        return;
    }
    m_lblGalleryHint->hide();
    m_galleryScrollView->show();
    // The photo is selected only in the completion callback, once the grid holds the new items.
    m_thumbnailCollectionView->reloadDataWithItems(galleryItems(), {}, false, [this, index] {
        qint64 toSelect = index;
        if (index == -1) {
            toSelect = m_selectedIndex;
            // A list deselected only to be refilled keeps the photo it showed.
            if (toSelect == kNotFound && m_indexBeforeDeselection < pathCount())
                toSelect = m_indexBeforeDeselection;
            // Without a current or remembered photo, the first photo is selected.
            if (toSelect == kNotFound)
                toSelect = 0;
        }
        m_thumbnailCollectionView->deselectAllItems();
        m_thumbnailCollectionView->selectItemAtIndex(toSelect);
        scrollItemIntoView(toSelect);
    });
}

void KVMainEditorViewController::showAddedPhotos(qint64 index)
{
    // Start and remove are updated before the grid reloads, so they already match the new list.
    updateStartButtonState();
    m_btnRemoveFromGallery->setVisible(true);
    m_thumbnailCollectionView->deselectAllItems();
    reloadGalleryWithIndexOfItemToSelect(index);
}

void KVMainEditorViewController::reloadGalleryAfterProcessingComplete()
{
    // If no paths are left after processing, the gallery is cleared. Otherwise the first photo is
    // previewed and then selected once the items are loaded.
    if (pathCount() == 0) {
        galleryCleared();
        return;
    }
    m_thumbnailCollectionView->deselectAllItems();
    m_selectedIndex = 0;
    setPreviewImagePath(getFilePaths().first());
    m_lblGalleryHint->hide();
    m_galleryScrollView->show();
    m_thumbnailCollectionView->reloadDataWithItems(galleryItems(), {}, false, [this] {
        m_thumbnailCollectionView->selectItemAtIndex(0);
        m_galleryScrollView->setNeedsLayout();
    });
}

void KVMainEditorViewController::removeFromGalleryImageAt(qint64 index)
{
    // Does nothing without a host or for an index outside the list.
    if (!m_host || index < 0 || index >= pathCount())
        return;
    // The path is removed from the host's own list, and its pending thumbnail request is
    // withdrawn.
    const QString removed = m_host->pathsToProcess().takeAt(index);
    m_thumbnailQueue->withdraw(removed);
    updateStartButtonState();
    // The strip holds one selection; whatever was selected gives way to the photo that takes
    // the removed one's place.
    m_thumbnailCollectionView->deselectAllItems();
    m_thumbnailCollectionView->reloadDataWithItems(galleryItems(), {}, false, [this, index] {
        const qint64 count = pathCount();
        if (count == 0) {
            galleryCleared();
            return;
        }
        // The photo that takes the removed one's place is selected, or the new last one. With 5
        // photos, removing index 1 selects 1 and removing index 4 selects 3. Removing the only
        // photo clears the gallery.
        const qint64 toSelect = index < count ? index : std::max<qint64>(0, index - 1);
        m_thumbnailCollectionView->selectItemAtIndex(toSelect);
        m_galleryScrollView->setNeedsLayout();
    });
}

void KVMainEditorViewController::clearGallery()
{
    // Only the first button, yes, clears; any other answer leaves the list as it is.
    const int answer = runSuppressibleQuestion(platform::UserDefaults::standard(),
        rawValue(KVUserDefaultsKeys::dontAskAgainClearGallery), text("alert.deleteAllImages.title"),
        text("alert.deleteAllImages.info"), KVAlertStyle::warning, text("button-yes"), text("button-no"),
        text("button-dont-ask"));
    if (answer != KVModalResponse::firstButton)
        return;
    if (m_host)
        m_host->pathsToProcess().clear();
    // The grid lets go first: deselecting redraws the selected thumbnail, which would ask for it
    // again after the queue and the cache were emptied.
    galleryCleared();
    // The queue and the cache are emptied only after the grid has let go.
    m_thumbnailQueue->withdrawAll();
    m_thumbnailCache->removeAll();
}

void KVMainEditorViewController::galleryCleared()
{
    // Deselecting before the empty reload stops a selection from pointing past the new, empty
    // list.
    m_thumbnailCollectionView->deselectAllItems();
    // The grid lets go of the removed photos at once, so nothing can select one of them later.
    m_thumbnailCollectionView->reloadDataWithItems(QVariantList(), {}, true);
    // The remembered index is reset, so a later reload does not reselect a removed photo.
    m_indexBeforeDeselection = kNotFound;
    m_galleryScrollView->hide();
    m_lblGalleryHint->show();
    // The preview loses its path, and the gallery bar goes back to its empty state: hint shown,
    // remove hidden, Start disabled.
    setPreviewImagePath(std::nullopt);
    changePreview();
    m_btnRemoveFromGallery->hide();
    m_btnStart->setEnabled(false);
}

void KVMainEditorViewController::removeFromGallery()
{
    // Holding Alt while removing clears the whole gallery, after the question, instead of removing
    // one photo.
    if (m_modifierSource && (m_modifierSource() & Qt::AltModifier)) {
        clearGallery();
        return;
    }
    const qint64 index = m_thumbnailCollectionView->selectionIndexes().firstIndex();
    if (index != kNotFound)
        removeFromGalleryImageAt(index);
}

void KVMainEditorViewController::btnDeleteAtMissingOrInvalidImageViewAction()
{
    // The missing-image panel's delete button removes the selected photo, the one that failed to
    // show.
    const qint64 index = m_thumbnailCollectionView->selectionIndexes().firstIndex();
    if (index != kNotFound)
        removeFromGalleryImageAt(index);
}

void KVMainEditorViewController::addToGallery()
{
    // Adding goes through the host's open panel, and both actions below do nothing without a host.
    if (m_host)
        m_host->showOpenPanel();
}

void KVMainEditorViewController::startProcessing()
{
    if (m_host)
        m_host->startProcessing();
}

void KVMainEditorViewController::updateStartButtonState()
{
    if (m_btnStart)
        m_btnStart->setEnabled(m_host && m_host->canStartProcessing());
}

void KVMainEditorViewController::windowScreenChanged()
{
    changePreview();
    // The preview is remade for the new screen, and the strip's height is set again.
    m_galleryScrollView->setFixedHeight(stripHeight);
}

// Context menu ------------------------------------------------------------------------------------------

void KVMainEditorViewController::collectionViewShowMenuForItemAtIndex(
    BCCollectionView *, qint64 index, const QPoint &globalPosition, QWidget *)
{
    // The item is selected before the menu shows, so the preview shows the photo the menu acts on.
    if (index < 0 || index >= pathCount())
        return;
    m_thumbnailCollectionView->deselectAllItems();
    m_thumbnailCollectionView->selectItemAtIndex(index);
    QMenu *menu = contextMenuForItemAtIndex(index);
    if (m_menuPresenter)
        m_menuPresenter(menu, globalPosition);
    // The menu is deleted later, once the presenter has returned and its actions have run.
    menu->deleteLater();
}

QMenu *KVMainEditorViewController::contextMenuForItemAtIndex(qint64 index)
{
    auto *menu = new QMenu(this);
    // The first two actions carry the item's index in their data; indexOf reads it back when they
    // fire.
    QAction *show = menu->addAction(text("showInFinder"));
    show->setData(index);
    connect(show, &QAction::triggered, this, [this, show] { contextMenuActionShowInFinder(show); });
    QAction *remove = menu->addAction(text("gallery.contextMenu.delete"));
    remove->setData(index);
    connect(remove, &QAction::triggered, this, [this, remove] { contextMenuActionDelete(remove); });
    QAction *removeAll = menu->addAction(text("gallery.contextMenu.deleteAll"));
    connect(
        removeAll, &QAction::triggered, this, [this, removeAll] { contextMenuActionDeleteAll(removeAll); });
    return menu;
}

namespace {

// A null sender, or data that is not an integer, yields nothing, so the action does nothing.
std::optional<qint64> indexOf(QAction *sender)
{
    if (!sender)
        return std::nullopt;
    bool ok = false;
    const qint64 index = sender->data().toLongLong(&ok);
    if (!ok || !sender->data().canConvert<qint64>())
        return std::nullopt;
    return index;
}

} // namespace

void KVMainEditorViewController::contextMenuActionShowInFinder(QAction *sender)
{
    if (const auto index = indexOf(sender))
        showInFileManager(*index);
}

// An existing file is shown by the host's file viewer. For a missing file the user is asked
// whether to remove it from the gallery, and only yes removes it.
void KVMainEditorViewController::showInFileManager(qint64 index)
{
    if (index < 0 || index >= pathCount() || !m_host)
        return;
    const QString path = getFilePaths().at(index);
    if (platform::Files::fileExists(path)) {
        m_host->selectFileInFileViewer(path);
        return;
    }
    const AlertAnswer answer =
        runSuppressibleAlert(text("alert.fileDoesNotExist.title"), text("alert.fileDoesNotExist.info"), false,
            KVAlertStyle::warning, text("button-yes"), text("button-no"), QString());
    if (answer.response == KVModalResponse::firstButton)
        removeFromGalleryImageAt(index);
}

void KVMainEditorViewController::showSelectedPhotoInFileManager()
{
    // The selected index may be the not-found value; showInFileManager ignores any index outside
    // the list.
    if (m_thumbnailCollectionView)
        showInFileManager(m_thumbnailCollectionView->selectionIndexes().firstIndex());
}

void KVMainEditorViewController::contextMenuActionDelete(QAction *sender)
{
    if (const auto index = indexOf(sender))
        removeFromGalleryImageAt(*index);
}

void KVMainEditorViewController::contextMenuActionDeleteAll(QAction *)
{
    clearGallery();
}

// Edge fading --------------------------------------------------------------------------------------------

bool KVMainEditorViewController::shouldFadeLeadingEdge()
{
    // The leading edge fades once the strip has scrolled past its start.
    return m_thumbnailCollectionView && m_thumbnailCollectionView->clipBounds().x() > 0;
}

bool KVMainEditorViewController::shouldFadeTrailingEdge()
{
    if (!m_thumbnailCollectionView)
        return false;
    // An empty list asks for index -1. A null rect makes the trailing edge fade; otherwise it
    // fades while the last thumbnail's right edge lies past the visible part.
    const QRectF last = m_thumbnailCollectionView->rectForViewControllerAtIndex(pathCount() - 1);
    if (last.isNull())
        return true;
    return m_thumbnailCollectionView->clipBounds().right() < last.right();
}
