#pragma once

#include "controls/KVPresetPopUpButton.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KVPresetStore;

namespace platform {
class UserDefaults;
}

/// What the editor's preset pop-up does: it lists the presets of the store, shows the current one
/// (in italics while it has unsaved changes) and switches presets when the user chooses one.
///
/// The pop-up lists the presets oldest first by their "creationDate" (a preset without a date
/// first), each under its key, the default preset under the localised "defaultPresetName". Every
/// item carries its store key as its data: presets are chosen, shown and compared by key, never by
/// title. Choosing the current preset again does nothing; choosing another one while the current
/// preset has unsaved changes asks first (unless the user ticked "don't show again" before), and
/// Cancel puts the pop-up back on the current preset with the edits kept. A choice that goes
/// through makes the preset current in the store, which has it applied, sends "choosePreset" and
/// then announces `presetChosen`.
///
/// The controller answers the store's signals itself: a changed preset list refills the pop-up, a
/// selected preset is shown, and the edited mark italicises the title. The button belongs to the
/// editor that shows it; the controller only fills and watches it, and forgets it when it goes.
/// Main thread.
class KVPresetsPopUpController : public QObject
{
    Q_OBJECT
public:
    KVPresetsPopUpController(
        KVPresetStore &store, platform::UserDefaults &defaults, QObject *parent = nullptr);
    ~KVPresetsPopUpController() override;

    /// Takes over the pop-up (null lets go of it): fills it, shows the current preset and its
    /// edited mark, and answers its choices from now on.
    void setButton(KVPresetPopUpButton *button);
    KVPresetPopUpButton *button() const { return m_button; }

    /// Rebuilds the pop-up's list from the store and shows the current preset.
    void fillPresetsMenu();
    /// Shows the preset stored under `key`; nothing when the list has no such item.
    void selectPreset(const QString &key);
    /// The key of the item the pop-up shows; none without a button or an item.
    QString selectedKey() const;

    /// The user chose the item at `index`.
    void presetDidChange(int index);

Q_SIGNALS:
    /// The user switched to the preset under `key` and it was applied.
    void presetChosen(const QString &key);

private:
    bool userAgreesToDropChanges();

    KVPresetStore &m_store;
    platform::UserDefaults &m_defaults;
    QPointer<KVPresetPopUpButton> m_button;
};
