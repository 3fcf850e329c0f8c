#pragma once

#include "controls/KVFadingScrollView.h"
#include "controls/KVFadingScrollViewDelegate.h"
#include "gallery/BCCollectionViewDelegate.h"
#include "gallery/BCCollectionViewTCX.h"
#include "gallery/IndexSet.h"
#include "panels/KVOptionsHost.h"
#include "panels/KVOptionsSelectionLink.h"
#include "panels/KVOptionsViewEnums.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
struct Notification;
}

class KVEditorHost;
class KVEditorSidebar;
class KVEmptySettingsHint;
class KVMissingImagePanel;
class KVOptionsTableController;
class KVPresetPopUpButton;
class KVRotationControlAnswers;
class KVPreviewRefresh;
class KVPreviewView;
class KVRotationControlView;
class KVSplitView;
class KVTableView;
class KVThumbnailCache;
class KVThumbnailQueue;
struct KVPreviewState;
class QAction;
class QCheckBox;
class QMenu;

/// The editor screen of the main window, where the whole job is set up. From left to right: the
/// sidebar (preset pop-up and the six switches; it can be hidden), the options table with one
/// panel per watermark and per switched-on setting (or a hint while there is none), and the
/// preview of the selected photo with its watermarks over the gallery strip (thumbnails, Add,
/// Remove, Start).
///
/// The editor holds no settings of its own: it edits the host's one settings value in place, and
/// serves it to the panels as their options host. It keeps three orders in step: watermark i of
/// the list is row i of the options table and graphic n − 1 − i of the canvas, after every add,
/// type change and delete, with the selection set again on all three. The switches answer clicks
/// only (a preset that sets them acts on nothing) and announce "bulkSettingsDidChange".
///
/// Thumbnails are made in the background on the serial thumbnail queue and kept in a bounded
/// cache; until one is ready the item shows a placeholder, and a photo whose file is gone shows
/// the lost-photo picture. The preview photo is decoded in the background too; a settings change
/// rebuilds it half a second later, never under a running drag or in-place edit.
///
/// While a batch runs (`setEditingLocked`) nothing in the screen takes input. Main thread.
class KVMainEditorViewController : public QWidget,
                                   public BCCollectionViewTCXDelegate,
                                   public KVFadingScrollViewDelegate,
                                   public KVOptionsHost,
                                   public KVOptionsSelectionLink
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

    KVSplitView *mainSplitView() const { return m_mainSplitView; }
    KVEditorSidebar *sidebarView() const { return m_sidebarView; }
    KVPresetPopUpButton *popUpBtnPresets() const;
    QCheckBox *checkBoxWatermark() const;
    QCheckBox *checkBoxResize() const;
    QCheckBox *checkBoxOptimize() const;
    QCheckBox *checkBoxFormat() const;
    QCheckBox *checkBoxExif() const;
    QCheckBox *checkBoxRename() const;
    QAbstractButton *btnShowHideSidebar() const { return m_btnShowHideSidebar; }
    KVEmptySettingsHint *viewEmptyOptionsBar() const { return m_viewEmptyOptionsBar; }
    KVTableView *tableViewOptions() const { return m_tableViewOptions; }
    KVOptionsTableController *optionsController() const { return m_optionsController.get(); }
    QLabel *lblImageInfo() const { return m_lblImageInfo; }
    KVPreviewView *previewView() const { return m_previewView; }
    KVRotationControlView *rotationControlView() const { return m_rotationControlView; }
    KVMissingImagePanel *missingOrInvalidImageView() const { return m_missingOrInvalidImageView; }
    KVPreviewRefresh *previewRefresh() const { return m_previewRefresh.get(); }
    static constexpr qreal sidebarSplitViewDividerPosition() { return 174; }

    // Option switches, sidebar and presets ---------------------------------------------------------
    void toggleWatermark();
    void toggleResize();
    void toggleOptimize();
    void toggleFormat();
    void toggleExif();
    void toggleRename();
    /// Hides the sidebar when it shows and shows it when hidden; remembered under "showSidebar".
    void toggleSidebar();
    bool isSidebarShown() const;
    /// Shows the settings a preset has just put in place: the canvas gets one graphic per
    /// watermark (none selected), the options table is rebuilt, the switches follow the settings,
    /// and the preview photo is rebuilt.
    void showAppliedPreset();
    /// Sets the six switches from the settings, sending no action.
    void updateSwitches();
    /// While a batch runs, nothing of the screen takes input, and typed edits are committed first.
    void setEditingLocked(bool locked);
    bool isEditingLocked() const { return m_editingLocked; }

    // Options table glue ----------------------------------------------------------------------------
    void reloadOptionsAndRestoreSelection();
    void scrollToOptionRow(KVOptionsViewIdentifier identifier);
    void hideRotationControlIfNeeded();
    /// The selected row of the options table; -1 for none.
    qint64 selectedOptionsRow() const;
    /// The colour panel's colour for the cell of watermark row `row`.
    void setWatermarkCellColor(qint64 row, const QColor &color);

    // Event handling (answers to the panels' and the canvas's notifications) ------------------------
    void watermarkAdded();
    /// A watermark cell changed its watermark's type or deleted it: the row it carries says which.
    void watermarkTypeChanged(const platform::Notification &notification);
    void watermarkDeleted(const platform::Notification &notification);
    void previewBackgroundClicked();
    void graphicClicked(const QVariantMap &userInfo);
    void scriptWatermarkClicked(const QVariantMap &userInfo);
    /// The options table scrolled: the panels close what hangs from them.
    void settingsScrollViewDidScroll();

    // KVOptionsHost
    KVSettings &settings() override;
    void requestPreviewRebuild() override;
    std::optional<QSizeF> previewPhotoSize() const override;
    std::optional<QString> selectedPhotoPath() const override { return m_previewImagePath; }
    std::optional<QString> chooseWatermarkImageFile() override;
    void showAlert(const QString &title, const QString &info, bool isWarning) override;

    // KVOptionsSelectionLink
    qint64 graphicCount() const override;
    void selectGraphic(std::optional<qint64> index) override;
    bool isBackgroundImageMissing() const override;
    void showRotationControl(double angle) override;
    void hideRotationControl() override;
    bool isFontPanelVisible() const override;
    void setPanelFont(const QString &postScriptName, double size) override;

    // Gallery operations ---------------------------------------------------------------------
    /// Shows the listed photos and selects one: `index`, or for -1 the photo selected before
    /// (also when the list was just deselected to be refilled), else the first.
    void reloadGalleryWithIndexOfItemToSelect(qint64 index);
    /// Photos were added to the list: Start follows the list, the remove button shows, and the
    /// gallery is refilled with the photo at `index` selected (-1: the one selected before, else the
    /// first).
    void showAddedPhotos(qint64 index);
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
    void buildScreen();
    QWidget *buildOptionsPane();
    QWidget *buildPreviewArea();
    void buildGallery(QWidget *column);
    void observeNotifications();
    void previewStateChanged(const KVPreviewState &state);
    /// The watermark row of the cell that posted; none for any other poster.
    std::optional<qint64> watermarkRowOfCell(const platform::Notification &notification) const;
    void applySidebarShown(bool shown);
    /// The common steps of the five settings switches.
    void settingToggled(KVOptionsViewIdentifier identifier);
    void postBulkSettingsDidChange();
    QVariantList galleryItems() const;
    IndexSet neighbourSet(qint64 index) const;
    void reloadNeighbours(qint64 index);
    void scrollItemIntoView(qint64 index);
    qint64 pathCount() const;

    KVEditorHost *m_host;
    // Children of the editor, alive as long as it is.
    KVSplitView *m_mainSplitView = nullptr;
    KVEditorSidebar *m_sidebarView = nullptr;
    QPointer<QAbstractButton> m_btnShowHideSidebar;
    KVEmptySettingsHint *m_viewEmptyOptionsBar = nullptr;
    KVTableView *m_tableViewOptions = nullptr;
    std::unique_ptr<KVOptionsTableController> m_optionsController;
    QPointer<QLabel> m_lblImageInfo;
    KVPreviewView *m_previewView = nullptr;
    KVRotationControlView *m_rotationControlView = nullptr;
    KVMissingImagePanel *m_missingOrInvalidImageView = nullptr;
    std::unique_ptr<KVPreviewRefresh> m_previewRefresh;
    std::unique_ptr<KVRotationControlAnswers> m_rotationAnswers;
    bool m_editingLocked = false;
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
