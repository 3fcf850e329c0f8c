/*
 * Adapts the application delegate to the main window's and the success screen's host interfaces,
 * mostly by passing each call straight to one delegate method; only returnToEditor combines
 * several steps.
 */
#include "app/AppDelegateScreenHost.h"

#include "app/AppDelegate.h"
#include "app/KVMainEditorViewController.h"
#include "app/KVMainEditorWindowController.h"
#include "model/KVPresetKeys.h"
#include "model/KVPresetStore.h"

qint64 AppDelegateScreenHost::photoCount() const
{
    // The count of paths waiting to be processed.
    return m_delegate.pathsToProcess().size();
}

bool AppDelegateScreenHost::isProcessing() const
{
    return m_delegate.isProcessing();
}

void AppDelegateScreenHost::takeInDroppedItems(const QStringList &paths)
{
    m_delegate.processDraggedOrOpenedItems(paths);
}

bool AppDelegateScreenHost::requestQuit()
{
    return m_delegate.requestQuit();
}

bool AppDelegateScreenHost::hasEditor() const
{
    return m_delegate.mainEditorVC() != nullptr;
}

bool AppDelegateScreenHost::hasUnsavedPresetChanges() const
{
    return m_delegate.hasUnsavedPresetChanges();
}

bool AppDelegateScreenHost::isDefaultPresetCurrent() const
{
    // True when the store's current key equals the default preset's key.
    return m_delegate.presetStore().currentPresetKey() == defaultPresetKey();
}

bool AppDelegateScreenHost::saveCurrentPreset()
{
    return m_delegate.menuItemActionSaveCurrentPreset();
}

int AppDelegateScreenHost::saveCurrentPresetAs()
{
    return m_delegate.saveCurrentPresetAs();
}

void AppDelegateScreenHost::runAlert(const QString &title, const QString &info, KVAlertStyle style)
{
    m_delegate.runAlertWithTitle(title, info, style);
}

QList<KVPhotoOutcome> AppDelegateScreenHost::failedPhotos() const
{
    return m_delegate.batch().failures();
}

void AppDelegateScreenHost::keepOnlyFailedPhotos()
{
    m_delegate.keepOnlyFailedPhotos();
}

void AppDelegateScreenHost::returnToEditor()
{
    // The gallery is reloaded only when an editor exists, and the start button state is refreshed
    // before the view switches back to the editor.
    if (KVMainEditorViewController *editor = m_delegate.mainEditorVC())
        editor->reloadGalleryAfterProcessingComplete();
    m_delegate.updateStartButtonState();
    m_delegate.mainEditorController()->showViewWithTag(KVViewTag::editor);
}
