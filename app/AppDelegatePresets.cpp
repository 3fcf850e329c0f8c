// The application's preset work: the four preset commands, the name sheet, applying the current
// preset to the live settings, the offer to import earlier presets on the first launch, and the
// question about unsaved preset changes when the application quits.

#include "app/AppDelegate.h"
#include "app/KVTypedEdits.h"

#include "app/KVMainEditorViewController.h"
#include "app/KVMainEditorWindowController.h"
#include "app/KVPresetWindowController.h"
#include "model/KVOldPresetImport.h"
#include "model/KVPresetKeys.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "platform/FontRegistry.h"
#include "platform/StringFormat.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDateTime>
#include <QtDebug>

// Creates the name sheet on first use and returns the same one afterwards, so Save As and rename
// share one sheet working on the shared preset store, defaults and main editor controller.
KVPresetWindowController *AppDelegate::presetWindowController()
{
    if (!m_presetWindowController)
        m_presetWindowController =
            new KVPresetWindowController(m_presetStore, m_defaults, m_mainEditorController.get());
    return m_presetWindowController;
}

int AppDelegate::saveCurrentPresetAs()
{
    // Typed edits are committed before the sheet opens, so the preset saved under the new name
    // holds what is still in an edit field. The result is the sheet's modal response, and
    // askAboutUnsavedPresetChanges counts 1 as saved.
    commitTypedEdits();
    KVPresetWindowController *sheet = presetWindowController();
    sheet->prepareForNewName();
    return sheet->runModal();
}

bool AppDelegate::menuItemActionSaveCurrentPreset()
{
    if (!mainEditorVC())
        return false;
    commitTypedEdits();
    return m_presetStore.saveCurrentPreset();
}

void AppDelegate::menuItemActionSaveCurrentPresetAs()
{
    saveCurrentPresetAs();
}

void AppDelegate::menuItemActionRenameCurrentPreset()
{
    const QString key = m_presetStore.currentPresetKey();
    // The default preset cannot be renamed, and nothing happens without an editor; the sheet opens
    // with the current title filled in.
    if (!mainEditorVC() || key == defaultPresetKey())
        return;
    commitTypedEdits();
    KVPresetWindowController *sheet = presetWindowController();
    sheet->prepareForRename(KVPresetStore::titleForKey(key));
    sheet->runModal();
}

void AppDelegate::menuItemActionDeleteCurrentPreset()
{
    // Same guards as renaming; the preset is deleted only on the first button, Yes, so No or any
    // other response keeps it.
    if (!mainEditorVC() || m_presetStore.currentPresetKey() == defaultPresetKey())
        return;
    const AlertAnswer answer =
        runSuppressibleAlert(text("alert.deletePreset.title"), text("alert.deletePreset.info"), false,
            KVAlertStyle::warning, text("button-yes"), text("button-no"), QString());
    if (answer.response == KVModalResponse::firstButton)
        m_presetStore.deleteCurrentPreset();
}

void AppDelegate::loadCurrentPreset()
{
    const std::optional<KVPresetConfiguration> preset = m_presetStore.currentPresetConfiguration();
    // Without a current configuration the live settings stay as they are.
    if (!preset)
        return;
    // Plain assignments: applying a preset announces no edit.
    m_settings = static_cast<const KVSettings &>(*preset);
    m_savePath = preset->savePath;
    KVMainEditorViewController *editor = mainEditorVC();
    if (editor)
        editor->showAppliedPreset();
    // Cleared after the editor shows the preset, so whatever showing it marked, the freshly
    // applied preset counts as unchanged; the start button is updated last, from the new settings.
    m_presetStore.setHasUnsavedPresetChanges(false);
    if (editor)
        editor->updateStartButtonState();
}

void AppDelegate::offerOldPresetImportOnFirstLaunch()
{
    const QString launchedBefore = rawValue(KVUserDefaultsKeys::hasLaunchedBefore);
    // Runs only while the launched-before flag is false; offerMade sets it and writes the defaults
    // at once, so a made offer is not repeated.
    if (m_defaults.boolForKey(launchedBefore))
        return;
    const auto offerMade = [&] {
        m_defaults.setBool(launchedBefore, true);
        m_defaults.synchronize();
    };
    const std::optional<QString> path = KVOldPresetImport::oldStorePath();
    const std::optional<QVariantMap> oldPresets =
        path ? KVOldPresetImport::readOldStore(*path) : std::nullopt;
    // No old store path, or a store that cannot be read, counts as an offer made without asking.
    if (!oldPresets) {
        offerMade();
        return;
    }
    const AlertAnswer answer =
        runSuppressibleAlert(text("alert.oldPresetsFound.title"), text("alert.oldPresetsFound.info"), false,
            KVAlertStyle::informational, text("button-yes"), text("button-no"), QString());
    // A question that ends without an answer (the application closes under it) is asked again at
    // the next launch.
    if (answer.response != KVModalResponse::firstButton && answer.response != KVModalResponse::secondButton)
        return;
    // Reached on Yes or No only; Yes also imports.
    offerMade();
    if (answer.response == KVModalResponse::firstButton)
        importPresetsFromDictionary(*oldPresets);
}

void AppDelegate::tellAboutDamagedPresetStore()
{
    const std::optional<KVPresetStore::Damage> damage = m_presetStore.takeDamage();
    if (!damage)
        return;
    // The message names the store path and, when a copy was kept, that copy's path; each renamed
    // preset then adds one sentence after a space, so two renamed presets give the base text plus
    // two sentences.
    QString info = damage->keptCopy
        ? platform::formatString(text("alert.presetsDamaged.info"), {damage->storePath, *damage->keptCopy})
        : platform::formatString(text("alert.presetsDamaged.notCopied.info"), {damage->storePath});
    for (const auto &[storedName, keptName] : damage->renamedPresets)
        info += u' ' + platform::formatString(text("alert.presetsDamaged.renamed"), {storedName, keptName});
    runAlert(text("alert.presetsDamaged.title"), info, KVAlertStyle::warning);
}

void AppDelegate::importPresetsFromDictionary(const QVariantMap &oldPresets)
{
    // Seconds since the epoch with a fraction: 1500 ms gives 1.5.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const auto presets =
        KVOldPresetImport::convertOldPresets(oldPresets, now, platform::FontRegistry::shared());
    // Logs only when the store reports that it added the presets; the count is that of the
    // converted list.
    if (m_presetStore.addImportedPresets(presets))
        qInfo().noquote() << QStringLiteral("Presets: %1 earlier preset(s) imported.").arg(presets.size());
}

AppDelegate::TerminateReply AppDelegate::askAboutUnsavedPresetChanges()
{
    // Typed edits are committed first so text still in a field counts as an unsaved change. The
    // quit goes ahead at once when nothing is unsaved or the user chose not to be asked.
    commitTypedEdits();
    const QString dontAskKey = rawValue(KVUserDefaultsKeys::dontAskAgainDiscardPresetChangesBeforeQuitting);
    if (!hasUnsavedPresetChanges() || m_defaults.boolForKey(dontAskKey))
        return TerminateReply::terminateNow;

    KVMainEditorViewController *editor = mainEditorVC();
    // The question is put over the editor: from the success screen the gallery is reloaded before
    // switching, and from processing the view just switches.
    switch (m_mainEditorController->currentViewTag()) {
    case KVViewTag::success:
        if (editor)
            editor->reloadGalleryAfterProcessingComplete();
        m_mainEditorController->showViewWithTag(KVViewTag::editor);
        break;
    case KVViewTag::processing:
        m_mainEditorController->showViewWithTag(KVViewTag::editor);
        break;
    case KVViewTag::editor:
        break;
    }
    // Without an editor the quit goes ahead without asking.
    if (!editor)
        return TerminateReply::terminateNow;

    const QString key = m_presetStore.currentPresetKey();
    const AlertAnswer answer =
        runThreeButtonAlert(platform::formatString(text("alert.savePresetChangesBeforeQuit.title"),
                                {KVPresetStore::titleForKey(key)}),
            text("alert.savePresetChangesBeforeQuit.info"), KVAlertStyle::warning, text("button-save"),
            text("button-cancel"), text("button-dont-save"), true, text("button-dont-ask"));
    // The box is kept whichever button was pressed, Cancel included.
    if (answer.suppressionState == 1)
        m_defaults.setBool(dontAskKey, true);

    switch (answer.response) {
    // For the default preset, Save opens the name sheet and only a sheet result of 1 counts as
    // saved; other presets are saved in place.
    case KVModalResponse::firstButton: {
        // A preset that could not be written keeps its edited mark, and the quit waits.
        const bool saved =
            key == defaultPresetKey() ? saveCurrentPresetAs() == 1 : menuItemActionSaveCurrentPreset();
        return saved ? TerminateReply::terminateNow : TerminateReply::cancel;
    }
    case KVModalResponse::thirdButton:
        return TerminateReply::terminateNow;
    // Cancel or any other response keeps the application running.
    default:
        return TerminateReply::cancel;
    }
}
