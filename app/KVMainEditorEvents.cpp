// The editor's answers to what the user does in the panels and on the canvas. Three orders are kept
// in step: watermark i of the list is row i of the options table and graphic n − 1 − i of the canvas.

#include "app/KVMainEditorViewController.h"

#include "app/Alerts.h"
#include "app/KVEditorHost.h"
#include "app/KVMissingImagePanel.h"
#include "app/KVOpenPanel.h"
#include "editor/KVPreviewRefresh.h"
#include "editor/KVPreviewView.h"
#include "editor/KVRotationControlAnswers.h"
#include "editor/KVRotationControlView.h"
#include "engine/KVFileIntake.h"
#include "model/KVNotification.h"
#include "panels/KVOptionsTableController.h"
#include "panels/KVTableView.h"
#include "panels/KVWatermarkCells.h"
#include "platform/NotificationCenter.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>

#include <cmath>

// Registers the editor for six notifications, each forwarded to one handler in this file. All of
// them are keyed by this editor, which the destructor passes to removeObservers so that they are
// removed together.
void KVMainEditorViewController::observeNotifications()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // Wraps the centre's addObserver so that each registration below names only the notification
    // and its handler.
    const auto observe = [this, &center](KVNotification name, auto handler) {
        center.addObserver(this, rawValue(name), nullptr, handler);
    };
    // The options table itself answers "selectedSettingsDidChange"; the canvas repaints what its
    // graphics change ("graphicDidChange", "graphicBoundsDidChange") itself, area by area.
    observe(
        KVNotification::userDidAddWatermark, [this](const platform::Notification &) { watermarkAdded(); });
    observe(KVNotification::userDidChangeWatermarkType,
        [this](const platform::Notification &n) { watermarkTypeChanged(n); });
    observe(KVNotification::userDidDeleteWatermark,
        [this](const platform::Notification &n) { watermarkDeleted(n); });
    observe(KVNotification::userDidClickOnGraphic,
        [this](const platform::Notification &n) { graphicClicked(n.userInfo); });
    observe(KVNotification::userDidClickOnBackground,
        [this](const platform::Notification &) { previewBackgroundClicked(); });
    observe(KVNotification::userDidClickOnScriptWatermark,
        [this](const platform::Notification &n) { scriptWatermarkClicked(n.userInfo); });
    observe(KVNotification::mainEditorWindowDidChangeScreen,
        [this](const platform::Notification &) { windowScreenChanged(); });
}

// Turns the cell that posted a notification into a watermark index. A row the options controller
// cannot place, or one at or past the watermark count, yields nothing. For example, row 3 with
// three watermarks yields nothing, so no caller below indexes past the list.
std::optional<qint64> KVMainEditorViewController::watermarkRowOfCell(
    const platform::Notification &notification) const
{
    const std::optional<qint64> row = m_optionsController->rowOfPostingCell(notification);
    if (!row || *row >= m_host->settings().watermarks.size())
        return std::nullopt;
    return row;
}

// The new watermark is the list's last, index n − 1, so its graphic goes to canvas index n − 1 −
// (n − 1) = 0. The table is reloaded before the row is selected, so that row n − 1 exists. For
// example, appending a third watermark gives n = 3: graphic 0 is added and row 2 is selected and
// scrolled into view.
void KVMainEditorViewController::watermarkAdded()
{
    const qint64 n = settings().watermarks.size();
    // With an empty list nothing is added or selected; only the table reloads.
    if (n > 0)
        m_previewView->addGraphicFor(settings().watermarks.at(n - 1), 0, true);
    m_tableViewOptions->reloadData();
    if (n > 0) {
        m_tableViewOptions->selectRow(n - 1);
        m_tableViewOptions->scrollRowToVisible(n - 1);
    }
}

// Swaps the changed watermark's graphic at the same canvas index n − 1 − row. For example, row 1
// of 4 is graphic 2, so the canvas still mirrors the list. The table is rebuilt even when the
// posting cell maps to no watermark.
void KVMainEditorViewController::watermarkTypeChanged(const platform::Notification &notification)
{
    const KVWatermarkList &watermarks = settings().watermarks;
    const qint64 n = watermarks.size();
    // The new graphic is built from the watermark now stored at that row, which carries its new
    // type.
    if (const std::optional<qint64> row = watermarkRowOfCell(notification)) {
        m_previewView->removeGraphicAt(n - 1 - *row);
        m_previewView->addGraphicFor(watermarks.at(*row), n - 1 - *row, true);
    }
    reloadOptionsAndRestoreSelection();
}

// The graphic index uses n taken before removeAt. For example, row 0 of 3 removes graphic 2.
// Computing it after the list shrank would be off by one.
void KVMainEditorViewController::watermarkDeleted(const platform::Notification &notification)
{
    KVWatermarkList &watermarks = settings().watermarks;
    const qint64 n = watermarks.size();
    if (const std::optional<qint64> found = watermarkRowOfCell(notification)) {
        const qint64 row = *found;
        m_previewView->removeGraphicAt(n - 1 - row);
        watermarks.removeAt(row);
        // Emptying the list unticks the sidebar's watermark switch. setChecked sends no click, so
        // toggleWatermark does not run.
        if (watermarks.isEmpty())
            checkBoxWatermark()->setChecked(false);
        // The selection is read before the reload. Rows after the deleted one move up by one:
        // selected 2 with row 1 deleted becomes 1. Deleting the selected row moves the selection
        // to the row above, so deleting row 0 while it is selected leaves -1, and nothing is
        // reselected.
        qint64 selected = m_tableViewOptions->selectedRow();
        m_tableViewOptions->reloadData();
        if (selected >= row)
            selected -= 1;
        // Selecting the same row again would not tell the canvas, so it is set in any case.
        m_tableViewOptions->selectRow(-1);
        if (selected != -1)
            m_tableViewOptions->selectRow(selected);
    }
    // The rotation dial is hidden whether or not a watermark row was found.
    hideRotationControl();
}

void KVMainEditorViewController::previewBackgroundClicked()
{
    m_tableViewOptions->deselectAll();
}

// The canvas numbers graphics from the back, so graphic g is list row n − 1 − g. With 4
// watermarks, graphic 0 is row 3. A missing or non-integer index, or -1, changes nothing. A row
// the table does not have is ignored.
void KVMainEditorViewController::graphicClicked(const QVariantMap &userInfo)
{
    const QVariant value = userInfo.value(rawValue(KVNotificationUserInfoKeys::selectedGraphicIndex));
    bool isInteger = false;
    const qint64 graphic = value.toLongLong(&isInteger);
    if (!value.isValid() || !isInteger || graphic == -1)
        return;
    const qint64 row = settings().watermarks.size() - 1 - graphic;
    if (row < 0 || row >= m_tableViewOptions->numberOfRows())
        return;
    m_tableViewOptions->selectRow(row);
    m_tableViewOptions->scrollRowToVisible(row);
}

// A missing, non-numeric, infinite or NaN angle shows the dial at 0 rather than at an unusable
// value.
void KVMainEditorViewController::scriptWatermarkClicked(const QVariantMap &userInfo)
{
    const QVariant value = userInfo.value(rawValue(KVNotificationUserInfoKeys::rotationAngle));
    bool isNumber = false;
    double angle = value.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(angle))
        angle = 0;
    showRotationControl(angle);
}

void KVMainEditorViewController::settingsScrollViewDidScroll()
{
    // Reached through the table's boundsDidChange connection made in buildOptionsPane, with this
    // editor as the sender.
    platform::NotificationCenter::defaultCenter().post(
        rawValue(KVNotification::settingsScrollViewDidScroll), static_cast<const QWidget *>(this));
}

// Rotation control ---------------------------------------------------------------------------------

void KVMainEditorViewController::hideRotationControlIfNeeded()
{
    // Does nothing before the rotation answers exist.
    if (m_rotationAnswers)
        m_rotationAnswers->hideRotationControlIfNeeded();
}

// Options table glue -------------------------------------------------------------------------------

void KVMainEditorViewController::reloadOptionsAndRestoreSelection()
{
    m_optionsController->reloadOptionsAndRestoreSelection();
}

void KVMainEditorViewController::scrollToOptionRow(KVOptionsViewIdentifier identifier)
{
    m_optionsController->scrollToOptionRow(identifier);
}

qint64 KVMainEditorViewController::selectedOptionsRow() const
{
    // Without a table the answer is -1, the value the deletion code above treats as no selection.
    return m_tableViewOptions ? m_tableViewOptions->selectedRow() : -1;
}

void KVMainEditorViewController::setWatermarkCellColor(qint64 row, const QColor &color)
{
    // A colour is dropped while editing is locked for a batch or before the table exists.
    if (m_tableViewOptions && !m_editingLocked)
        ::setWatermarkCellColor(*m_tableViewOptions, row, color);
}

// The panels' host ------------------------------------------------------------------------------------

KVSettings &KVMainEditorViewController::settings()
{
    return m_host->settings();
}

void KVMainEditorViewController::requestPreviewRebuild()
{
    if (m_previewRefresh)
        m_previewRefresh->changePreviewImageIfNeeded();
}

std::optional<QSizeF> KVMainEditorViewController::previewPhotoSize() const
{
    // No size when there is no canvas or its photo is missing.
    if (!m_previewView || m_previewView->isBackgroundImageMissing())
        return std::nullopt;
    const QSizeF size = m_previewView->backgroundImageSize();
    // An empty size, such as 300×0, also counts as no photo size.
    if (size.isEmpty())
        return std::nullopt;
    return size;
}

std::optional<QString> KVMainEditorViewController::chooseWatermarkImageFile()
{
    // The supported types' name patterns are joined with spaces into one filter. A cancelled
    // dialog returns an empty path, which is reported as nothing.
    const QString filter =
        KVOpenPanel::namePatterns(KVFileIntake::supportedFileTypes()).join(QLatin1Char(' '));
    const QString path = QFileDialog::getOpenFileName(window(), QString(), QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void KVMainEditorViewController::showAlert(const QString &title, const QString &info, bool isWarning)
{
    runAlert(title, info, isWarning ? KVAlertStyle::warning : KVAlertStyle::informational);
}

// The canvas side of the options table's selection -------------------------------------------------

qint64 KVMainEditorViewController::graphicCount() const
{
    return m_previewView ? m_previewView->graphicCount() : 0;
}

void KVMainEditorViewController::selectGraphic(std::optional<qint64> index)
{
    // The canvas holds either one selected graphic or none, and is asked to repaint after the
    // change.
    if (index)
        m_previewView->setSelectionIndexes({qsizetype(*index)});
    else
        m_previewView->setSelectionIndexes({});
    m_previewView->update();
}

bool KVMainEditorViewController::isBackgroundImageMissing() const
{
    return m_previewView && m_previewView->isBackgroundImageMissing();
}

void KVMainEditorViewController::showRotationControl(double angle)
{
    m_rotationControlView->setRotationAngle(angle);
    m_rotationControlView->show();
    // raise puts the dial above the canvas and the missing-image panel, which share its grid cell.
    m_rotationControlView->raise();
}

void KVMainEditorViewController::hideRotationControl()
{
    if (m_rotationControlView)
        m_rotationControlView->hide();
}

bool KVMainEditorViewController::isFontPanelVisible() const
{
    // False without a host, so callers need not check for one.
    return m_host && m_host->isFontPanelVisible();
}

void KVMainEditorViewController::setPanelFont(const QString &postScriptName, double size)
{
    if (m_host)
        m_host->setPanelFont(postScriptName, size);
}

// The preview around the canvas ------------------------------------------------------------------------

void KVMainEditorViewController::previewStateChanged(const KVPreviewState &state)
{
    // On failure the missing-image panel shows with the state's texts and any dial is hidden,
    // since there is no photo to turn a watermark on. Otherwise the panel is hidden.
    m_lblImageInfo->setText(state.imageInfo);
    // The title names the shown photo's place in the list while this screen is in the window.
    if (isVisible() && window() != this)
        window()->setWindowTitle(state.windowTitle);
    if (state.isFailure()) {
        m_missingOrInvalidImageView->show(
            state.panelTitle, state.panelInfo, state.panelInfoToolTip, state.showsDeleteButton);
        hideRotationControlIfNeeded();
    } else {
        m_missingOrInvalidImageView->hide();
    }
}
