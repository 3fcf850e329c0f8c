// The editor's six switches, the preset that replaces the settings, and the lock while a batch runs.

#include "app/KVMainEditorViewController.h"

#include "app/KVEditorHost.h"
#include "app/KVEditorSidebar.h"
#include "app/KVTypedEdits.h"
#include "controls/KVPresetPopUpButton.h"
#include "editor/KVPreviewView.h"
#include "editor/KVRotationControlView.h"
#include "model/KVNotification.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVTableView.h"
#include "platform/NotificationCenter.h"

#include <QCheckBox>

// Every switch accessor here reads from the sidebar, which must already exist from buildScreen.
KVPresetPopUpButton *KVMainEditorViewController::popUpBtnPresets() const
{
    return m_sidebarView->popUpBtnPresets();
}
QCheckBox *KVMainEditorViewController::checkBoxWatermark() const
{
    return m_sidebarView->checkBoxWatermark();
}
QCheckBox *KVMainEditorViewController::checkBoxResize() const
{
    return m_sidebarView->checkBoxResize();
}
QCheckBox *KVMainEditorViewController::checkBoxOptimize() const
{
    return m_sidebarView->checkBoxOptimize();
}
QCheckBox *KVMainEditorViewController::checkBoxFormat() const
{
    return m_sidebarView->checkBoxFormat();
}
QCheckBox *KVMainEditorViewController::checkBoxExif() const
{
    return m_sidebarView->checkBoxExif();
}
QCheckBox *KVMainEditorViewController::checkBoxRename() const
{
    return m_sidebarView->checkBoxRename();
}

void KVMainEditorViewController::postBulkSettingsDidChange()
{
    // Posted after each switch change, with this editor as the sender.
    platform::NotificationCenter::defaultCenter().post(
        rawValue(KVNotification::bulkSettingsDidChange), static_cast<const QWidget *>(this));
}

// Turning the switch on appends one default watermark and handles it as a new one: its graphic is
// added and its row selected. Turning it off empties the list, the table and the canvas, and hides
// the dial. The watermark quick tour is offered only when turning on and only with a host.
void KVMainEditorViewController::toggleWatermark()
{
    // A value still being typed in a panel is stored before the table is rebuilt.
    commitTypedEdits();
    const bool on = checkBoxWatermark()->isChecked();
    KVWatermarkList &watermarks = settings().watermarks;
    if (on) {
        watermarks.append(std::make_shared<KVWatermark>());
        watermarkAdded();
    } else {
        watermarks.clear();
        m_tableViewOptions->reloadData();
        m_previewView->removeAllGraphics();
        hideRotationControlIfNeeded();
    }
    postBulkSettingsDidChange();
    if (on && m_host)
        m_host->showWatermarkQuickTourIfFirstTime();
}

// After a switch changes, the table is rebuilt with its selection kept and scrolled to that
// option's row. Only resize changes the preview, since resize settings are the only settings the
// preview request carries.
void KVMainEditorViewController::settingToggled(KVOptionsViewIdentifier identifier)
{
    reloadOptionsAndRestoreSelection();
    scrollToOptionRow(identifier);
    if (identifier == KVOptionsViewIdentifier::resize)
        changePreview();
    postBulkSettingsDidChange();
}

void KVMainEditorViewController::toggleResize()
{
    commitTypedEdits();
    settings().resizeSettings.setIsResizeEnabled(checkBoxResize()->isChecked());
    settingToggled(KVOptionsViewIdentifier::resize);
}

void KVMainEditorViewController::toggleOptimize()
{
    commitTypedEdits();
    settings().optimizeSettings.setIsOptimizeEnabled(checkBoxOptimize()->isChecked());
    settingToggled(KVOptionsViewIdentifier::optimize);
}

void KVMainEditorViewController::toggleFormat()
{
    commitTypedEdits();
    settings().formatSettings.setIsFormatEnabled(checkBoxFormat()->isChecked());
    settingToggled(KVOptionsViewIdentifier::format);
}

void KVMainEditorViewController::toggleExif()
{
    commitTypedEdits();
    settings().metadataSettings.setIsMetadataEnabled(checkBoxExif()->isChecked());
    settingToggled(KVOptionsViewIdentifier::exif);
}

void KVMainEditorViewController::toggleRename()
{
    commitTypedEdits();
    settings().renameSettings.setIsRenameEnabled(checkBoxRename()->isChecked());
    settingToggled(KVOptionsViewIdentifier::rename);
}

// Sets all six switches from the current settings. This is called after a build and after a preset
// replaces the settings.
void KVMainEditorViewController::updateSwitches()
{
    const KVSettings &current = settings();
    // setChecked sends no click, so no switch acts here.
    checkBoxWatermark()->setChecked(!current.watermarks.isEmpty());
    checkBoxResize()->setChecked(current.resizeSettings.isResizeEnabled());
    checkBoxOptimize()->setChecked(current.optimizeSettings.isOptimizeEnabled());
    checkBoxFormat()->setChecked(current.formatSettings.isFormatEnabled());
    checkBoxExif()->setChecked(current.metadataSettings.isMetadataEnabled());
    checkBoxRename()->setChecked(current.renameSettings.isRenameEnabled());
}

void KVMainEditorViewController::showAppliedPreset()
{
    // The preview is requested first, then the canvas is rebuilt from the new list.
    changePreview();
    // Each graphic goes in front: the canvas ends in the reverse order of the list. A graphic
    // stores its first place in a watermark that has none; applying a preset announces no edit.
    m_previewView->removeAllGraphics();
    // Each watermark's graphic is inserted at index 0, so the last inserted ends in front. With
    // three watermarks the canvas ends as [w2, w1, w0], which keeps graphic n − 1 − i for
    // watermark i. Null entries are skipped.
    for (const std::shared_ptr<KVWatermark> &watermark : settings().watermarks) {
        if (!watermark)
            continue;
        // Notifications are switched off only for the graphic's creation, then restored to what
        // the watermark had before, whether that was on or off.
        const bool posts = watermark->postsPropertyChangedNotifications();
        watermark->setPostsPropertyChangedNotifications(false);
        m_previewView->addGraphicFor(watermark, 0, false);
        watermark->setPostsPropertyChangedNotifications(posts);
    }
    m_previewView->update();
    m_tableViewOptions->reloadData();
    updateSwitches();
    // Nothing is selected any more, so the dial has nothing to turn.
    hideRotationControlIfNeeded();
}

// A repeated call with the same value does nothing.
void KVMainEditorViewController::setEditingLocked(bool locked)
{
    if (locked == m_editingLocked)
        return;
    // Locking first stores typed values, ends any canvas drag or edit, and hides the dial, all
    // before the flag is set. Unlocking only re-enables the controls.
    if (locked) {
        commitTypedEdits();
        if (m_previewView) {
            m_previewView->endDrag();
            m_previewView->stopEditing();
        }
        hideRotationControlIfNeeded();
    }
    // The flag is set before the controls change; setWatermarkCellColor reads it to drop colours
    // during a batch.
    m_editingLocked = locked;
    m_optionsController->setEditingLocked(locked);
    m_sidebarView->setEnabled(!locked);
    m_previewView->setEnabled(!locked);
    m_btnShowHideSidebar->setEnabled(!locked);
}
