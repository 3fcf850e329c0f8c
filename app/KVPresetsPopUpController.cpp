/*
 * Keeps a preset pop-up in step with the preset store. Store signals refill the list, move the
 * selection and set the italics. The button's `activated` signal leads to `presetDidChange`, which
 * may ask before dropping edits, then makes the preset current in the store and emits
 * `presetChosen`. Each change the code makes to the button runs under a `QSignalBlocker`, so none
 * of the button's signals fire during it. The button is held by `QPointer`, so every method first
 * checks that it still exists.
 */
#include "app/KVPresetsPopUpController.h"

#include "app/Alerts.h"
#include "app/KVNumbrelEvent.h"
#include "controls/KVPresetPopUpButton.h"
#include "model/KVPresetKeys.h"
#include "model/KVPresetStore.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "platform/UsageStatistics.h"
#include "platform/UserDefaults.h"

#include <QSignalBlocker>

KVPresetsPopUpController::KVPresetsPopUpController(
    KVPresetStore &store, platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_defaults(defaults)
{
    connect(&m_store, &KVPresetStore::presetListChanged, this, &KVPresetsPopUpController::fillPresetsMenu);
    connect(&m_store, &KVPresetStore::presetSelected, this, &KVPresetsPopUpController::selectPreset);
    connect(&m_store, &KVPresetStore::hasUnsavedPresetChangesChanged, this, [this](bool edited) {
        if (m_button)
            m_button->setIsItalic(edited);
    });
}

KVPresetsPopUpController::~KVPresetsPopUpController() = default;

void KVPresetsPopUpController::setButton(KVPresetPopUpButton *button)
{
    if (m_button == button)
        return;
    // Drops every connection from the old button to this controller, so its choices stop arriving
    // here.
    if (m_button)
        disconnect(m_button, nullptr, this, nullptr);
    m_button = button;
    if (!m_button)
        return;
    connect(m_button, &QComboBox::activated, this, &KVPresetsPopUpController::presetDidChange);
    fillPresetsMenu();
    m_button->setIsItalic(m_store.hasUnsavedPresetChanges());
}

void KVPresetsPopUpController::fillPresetsMenu()
{
    if (!m_button)
        return;
    const QSignalBlocker quiet(m_button);
    m_button->clear();
    for (const QString &key : m_store.keysByCreationDate())
        m_button->addItem(KVPresetStore::titleForKey(key), key);
    // An empty store still lists the default preset, so the pop-up is never empty.
    if (m_button->count() == 0)
        m_button->addItem(KVPresetStore::titleForKey(defaultPresetKey()), defaultPresetKey());
    // The store says which preset to show when it changes the current one; until then the pop-up
    // keeps showing the current preset rather than whichever item came first.
    selectPreset(m_store.currentPresetKey());
}

void KVPresetsPopUpController::selectPreset(const QString &key)
{
    if (!m_button)
        return;
    const int index = m_button->findData(key);
    // An unknown key leaves the shown item as it was.
    if (index < 0)
        return;
    const QSignalBlocker quiet(m_button);
    m_button->setCurrentIndex(index);
    // Asks the layout to query the button's size again now that it shows another title.
    m_button->updateGeometry();
}

QString KVPresetsPopUpController::selectedKey() const
{
    if (!m_button || m_button->currentIndex() < 0)
        return QString();
    return m_button->currentData().toString();
}

void KVPresetsPopUpController::presetDidChange(int index)
{
    // An out-of-range index is ignored.
    if (!m_button || index < 0 || index >= m_button->count())
        return;
    const QString key = m_button->itemData(index).toString();
    const QString current = m_store.currentPresetKey();
    if (key == current)
        return;
    // If the user cancels, the pop-up goes back to the current preset and the store is left
    // untouched.
    if (m_store.hasUnsavedPresetChanges() && !userAgreesToDropChanges()) {
        selectPreset(current);
        return;
    }
    m_store.chooseCurrentPreset(key);
    // Shows the store's current key after the change rather than assuming it is `key`.
    selectPreset(m_store.currentPresetKey());
    platform::UsageStatistics::sendEvent(rawValue(KVNumbrelEvent::choosePreset), QString());
    Q_EMIT presetChosen(key);
}

bool KVPresetsPopUpController::userAgreesToDropChanges()
{
    const QString dontAskKey = rawValue(KVUserDefaultsKeys::dontAskAgainDiscardPresetChanges);
    // A remembered "don't show again" skips the alert and counts as agreement.
    if (m_defaults.boolForKey(dontAskKey))
        return true;
    const AlertAnswer answer = runSuppressibleAlert(text("alert.presetHasUnsavedChanges.title"),
        text("alert.presetHasUnsavedChanges.info"), true, KVAlertStyle::warning,
        text("alert.presetHasUnsavedChanges.btnProceed"), text("button-cancel"), text("button-dont-show"));
    if (answer.response != KVModalResponse::firstButton)
        return false;
    // The box is remembered only when the user went ahead; a ticked box with Cancel is not stored.
    if (answer.suppressionState == 1)
        m_defaults.setBool(dontAskKey, true);
    return true;
}
