#pragma once

#include "controls/KVFadingScrollView.h"
#include "controls/KVFadingScrollViewDelegate.h"
#include "gallery/BCCollectionViewDelegate.h"
#include "gallery/BCCollectionViewTCX.h"
#include "gallery/IndexSet.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class KVEditorHost;
class KVThumbnailCache;
class KVThumbnailQueue;
class QAction;
class QMenu;

/// The editor screen of the main window. It owns the gallery strip along its bottom edge: the
/// thumbnail grid and its fading scroll view, the hint shown while no photo is listed, and the
/// add, remove and start buttons. The strip lists the host's photo paths in their order; the
/// selected photo is the one the preview shows.
///
/// Thumbnails are made in the background on the serial thumbnail queue and kept in a bounded
/// cache; until one is ready the item shows a placeholder, and a photo whose file is gone shows
/// the lost-photo picture.
class KVMainEditorViewController : public QWidget,
                                   public BCCollectionViewTCXDelegate,
                                   public KVFadingScrollViewDelegate
{
    Q_OBJECT
public:
    explicit KVMainEditorViewController(KVEditorHost *host, QWidget *parent = nullptr);
    ~KVMainEditorViewController() override;

    // Outlets and fields ---------------------------------------------------------------------
    BCCollectionViewTCX *thumbnailCollectionView() const { return m_thumbnailCollectionView; }
    KVFadingScrollView *galleryScrollView() const { return m_galleryScrollView; }
    QLabel *lblGalleryHint() const { return m_lblGalleryHint; }
    QAbstractButton *btnAddToGallery() const { return m_btnAddToGallery; }
    QAbstractButton *btnRemoveFromGallery() const { return m_btnRemoveFromGallery; }
    QAbstractButton *btnStart() const { return m_btnStart; }
    qreal thumbnailWidth() const { return 45.0; }
    qreal thumbnailHeight() const { return 30.0; }
    std::shared_ptr<KVThumbnailCache> thumbnailCache() const { return m_thumbnailCache; }
    KVThumbnailQueue *thumbnailQueue() const { return m_thumbnailQueue.get(); }
    qint64 selectedIndex() const { return m_selectedIndex; }
    std::optional<QString> previewImagePath() const { return m_previewImagePath; }
    /// Stores the path and refreshes the preview, also for an unchanged value.
    void setPreviewImagePath(const std::optional<QString> &path);

    // Gallery operations ---------------------------------------------------------------------
    /// Shows the listed photos and selects one: `index`, or for -1 the photo selected before
    /// (also when the list was just deselected to be refilled), else the first.
    void reloadGalleryWithIndexOfItemToSelect(qint64 index);
    void reloadGalleryAfterProcessingComplete();
    void removeFromGalleryImageAt(qint64 index);
    /// Asks (unless told not to ask again) and empties the photo list and the thumbnails.
    void clearGallery();
    void galleryCleared();
    /// The remove button: with Alt held, clears the gallery; otherwise removes the selected photo.
    void removeFromGallery();
    void btnDeleteAtMissingOrInvalidImageViewAction();
    void addToGallery();
    void startProcessing();
    /// Enables Start when the host can start a batch.
    void updateStartButtonState();
    void windowScreenChanged();
    /// Rebuilds the preview of `previewImagePath`.
    void changePreview();
    QStringList getFilePaths() const;

    /// The context menu of an item: show in the file manager, delete, delete all.
    QMenu *contextMenuForItemAtIndex(qint64 index);
    void contextMenuActionShowInFinder(QAction *sender);
    /// Shows the photo at `index` in the file manager; for a photo whose file is gone, offers to
    /// remove it from the list instead. Nothing for an index outside the list.
    void showInFileManager(qint64 index);
    /// The same for the first selected thumbnail's photo; nothing without a selection.
    void showSelectedPhotoInFileManager();
    void contextMenuActionDelete(QAction *sender);
    void contextMenuActionDeleteAll(QAction *sender);

    // Thumbnails -------------------------------------------------------------------------------
    /// The cached thumbnail of the photo, or a placeholder while one is made (and queues it),
    /// or the lost-photo picture when the file is gone. Main thread; never decodes.
    QImage thumbnailForImageAtPath(const QString &path, qint64 index);
    static QImage photoPlaceholderImage();
    static QImage photoLostPlaceholderImage();

    /// For tests and for platforms without a global modifier state: how the remove button
    /// learns whether Alt is held.
    void setModifierSource(std::function<Qt::KeyboardModifiers()> source)
    {
        m_modifierSource = std::move(source);
    }
    /// For tests: how the context menu is shown (it blocks by default).
    void setMenuPresenter(std::function<void(QMenu *, const QPoint &)> presenter)
    {
        m_menuPresenter = std::move(presenter);
    }

    // Grid delegate ------------------------------------------------------------------------------
    QSizeF cellSizeForCollectionView(BCCollectionView *collectionView) override;
    QWidget *reusableViewControllerForCollectionView(BCCollectionView *collectionView) override;
    void collectionViewWillShowViewController(
        BCCollectionView *collectionView, QWidget *controller, const QVariant &item, qint64 index) override;
    void collectionViewViewControllerBecameInvisible(
        BCCollectionView *collectionView, QWidget *controller) override;
    void collectionViewDidMarkedItem(BCCollectionView *, const QVariant &, qint64 index, QWidget *) override;
    void collectionViewDidSelectItem(BCCollectionView *, const QVariant &, QWidget *) override;
    void collectionViewDidDeselectItem(BCCollectionView *, const QVariant &, QWidget *) override;
    void collectionViewShowMenuForItemAtIndex(
        BCCollectionView *, qint64 index, const QPoint &globalPosition, QWidget *) override;
    bool collectionViewShouldDrawHover(BCCollectionView *) override { return false; }
    bool collectionViewShouldDrawSelectionRect(BCCollectionView *) override { return false; }

    // Fade delegate ------------------------------------------------------------------------------
    bool shouldFadeLeadingEdge() override;
    bool shouldFadeTrailingEdge() override;

Q_SIGNALS:
    /// The preview should be rebuilt for `previewImagePath()`.
    void previewRefreshRequested();

private:
    void buildGallery();
    QVariantList galleryItems() const;
    IndexSet neighbourSet(qint64 index) const;
    void reloadNeighbours(qint64 index);
    void scrollItemIntoView(qint64 index);
    qint64 pathCount() const;

    KVEditorHost *m_host;
    QPointer<BCCollectionViewTCX> m_thumbnailCollectionView;
    QPointer<KVFadingScrollView> m_galleryScrollView;
    QPointer<QLabel> m_lblGalleryHint;
    QPointer<QAbstractButton> m_btnAddToGallery;
    QPointer<QAbstractButton> m_btnRemoveFromGallery;
    QPointer<QAbstractButton> m_btnStart;
    std::shared_ptr<KVThumbnailCache> m_thumbnailCache;
    std::unique_ptr<KVThumbnailQueue> m_thumbnailQueue;
    qint64 m_selectedIndex = kNotFound;
    /// The selected index before the last deselection, for refills that keep the selection.
    qint64 m_indexBeforeDeselection = kNotFound;
    std::optional<QString> m_previewImagePath;
    std::function<Qt::KeyboardModifiers()> m_modifierSource;
    std::function<void(QMenu *, const QPoint &)> m_menuPresenter;
};
