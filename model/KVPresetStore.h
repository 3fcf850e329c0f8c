#pragma once

#include "model/KVPresetConfiguration.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

class KVPresetStoreDelegate;

namespace platform {
class NotificationCenter;
struct Notification;
class UserDefaults;
} // namespace platform

/// The named presets and the file they live in, "presets.plist" in the application's folder.
///
/// The file's root dictionary maps each preset's key to its preset dictionary (see
/// KVPresetConfiguration). There is always a "default" preset after loading; it is shown under
/// the localised "defaultPresetName", and a title equal to that name stands for "default".
/// Presets are identified by their key everywhere, never by a pop-up title.
///
/// Nothing the user saved is lost silently. Of a damaged file every preset that can still be read
/// is kept (damage costs only the entries it touches, and entries that are not presets are left
/// out; a preset stored again under a name an earlier one holds is kept under a free name, "Studio
/// 2"; a key that stands twice inside a preset keeps its first value); the file is copied aside, is not
/// written over until a preset changes (when no copy can be made, never in this run), and the damage is
/// reported for the user to be told. A write that fails is logged and leaves the edited mark set.
///
/// The edited mark (`hasUnsavedPresetChanges`) is set by every watermark or settings change and
/// cleared by a successful save or by applying a preset; its changes are signalled so the preset
/// pop-up can show it. While the main editor exists, the store also signals when its list of
/// presets changed, which preset became the current one, when the current preset is to be applied
/// to the live settings, and when the settings were edited. Main thread only.
class KVPresetStore : public QObject
{
    Q_OBJECT

public:
    /// A store in StandardPaths::applicationSupportFolder(), with the application's user defaults.
    explicit KVPresetStore(QObject *parent = nullptr);
    /// A store in `folder` (none: no folder is known, so nothing is read or written).
    KVPresetStore(std::optional<QString> folder, platform::UserDefaults &defaults, QObject *parent = nullptr);
    ~KVPresetStore() override;

    void setDelegate(KVPresetStoreDelegate *delegate) { m_delegate = delegate; }
    /// Whether the application's main editor exists, as the delegate tells (none: no editor).
    bool hasEditor() const;

    /// The store file's path; none without an application folder.
    std::optional<QString> storeFilePath() const;

    /// The presets by key.
    const QMap<QString, QVariantMap> &presetsDictionary() const { return m_presets; }
    /// Puts or replaces a preset in memory; savePresets() writes it.
    void setPreset(const QString &key, const QVariantMap &preset) { m_presets.insert(key, preset); }
    /// Removes a preset from memory; false when there was none.
    bool removePreset(const QString &key) { return m_presets.remove(key) > 0; }

    /// Reads the store at launch: adds the default preset when missing (and writes the file,
    /// unless it was damaged),
    /// drops presets that hold nothing but their name and date, then, when the editor exists,
    /// fills the pop-up, selects the current preset (or "default") and applies it.
    void loadPresets();
    /// Writes every preset to the store file, atomically. False, with a diagnostic line, when the
    /// file is not in place afterwards.
    bool savePresets();
    /// Stores the current configuration under the title's key, writes the file, makes it the
    /// current preset and, when the editor exists, refills and selects the pop-up. The edited
    /// mark is cleared only when the file was written.
    bool savePresetWithTitle(const QString &title);
    // The preset commands, by the current preset's key. Each refuses the default preset (false,
    // nothing changes): it is saved under a new name instead, and never renamed or deleted.
    /// Stores the current configuration again under the current preset's key.
    bool saveCurrentPreset();
    /// Stores the current configuration under `title` in place of the current preset, whose
    /// entry goes; unsaved edits are stored with it. False also when the file was not written.
    bool renameCurrentPreset(const QString &title);
    /// Removes the current preset, writes the file and makes the default preset current, which
    /// is then to be applied.
    bool deleteCurrentPreset();

    /// Makes the preset under `key` the current one (the user chose it) and asks for it to be
    /// applied. Nothing for a key the store does not hold.
    void chooseCurrentPreset(const QString &key);
    /// The keys in the order the preset menu lists them: by "creationDate", oldest first; a preset
    /// without a usable date comes first, and presets of equal dates keep the order of their keys.
    QStringList keysByCreationDate() const;

    /// The current preset read back into a configuration, its output folder falling back to the
    /// desktop folder (the home folder when there is none); none when the store holds no preset
    /// under the current key.
    std::optional<KVPresetConfiguration> currentPresetConfiguration() const;

    /// Adds presets taken over from elsewhere (the old-preset import) to those in the store file
    /// and writes the file. A preset the store already holds under a key is kept, never replaced;
    /// an unreadable store file is copied aside first, as at launch. False when the file could
    /// not be written.
    bool addImportedPresets(const QMap<QString, QVariantMap> &presets);

    /// Marks the current preset as edited.
    void presetChanged();
    /// Answers to "watermarkSettingsDidChange" and "bulkSettingsDidChange".
    void watermarkChanged(const platform::Notification &notification);
    void bulkSettingsChanged(const platform::Notification &notification);
    /// Registers those two answers; they end with the store.
    void observeSettingsChanges(platform::NotificationCenter &center);

    /// A store file found damaged: where it is and where the copy of it was kept (none: no copy
    /// could be made, so the file is never written over in this run).
    struct Damage
    {
        QString storePath;
        std::optional<QString> keptCopy;
        /// Presets stored again under a name an earlier preset of the file holds: that name, and
        /// the free name ("Studio 2") the later one is kept under.
        QList<std::pair<QString, QString>> renamedPresets;
    };
    /// The first damage found since the last call, once; none when every reading was whole.
    std::optional<Damage> takeDamage();

    bool hasUnsavedPresetChanges() const { return m_hasUnsavedPresetChanges; }
    void setHasUnsavedPresetChanges(bool edited);

    /// The key of the current preset: the user default "currentPresetName" when it is a string,
    /// else "default".
    QString currentPresetKey() const;
    /// The store key a title names: "default" for the localised default name, else the title.
    static QString keyForTitle(const QString &title);
    /// The title a preset is shown under.
    static QString titleForKey(const QString &key);

    /// For tests: the clock "creationDate" is taken from, in seconds since 1970.
    void setClockForTesting(std::function<double()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void hasUnsavedPresetChangesChanged(bool edited);
    /// Presets were added, replaced or read: the preset pop-up is to be rebuilt.
    void presetListChanged();
    /// The preset stored under `key` is the current one now (the default preset is shown under
    /// the localised "defaultPresetName").
    void presetSelected(const QString &key);
    /// The current preset (the one "currentPresetName" names) is to be applied to the live
    /// settings.
    void currentPresetNeedsApplying();
    /// A watermark or a setting was edited.
    void settingsEdited();

private:
    /// Reads the file into the presets; false when it was damaged (and has been copied aside).
    bool readStore(const QString &path);
    void keepAside(
        const QString &path, const QString &reason, const QList<std::pair<QString, QString>> &renamed);
    void dropEmptyPresets();
    double now() const;

    std::optional<QString> m_folder;
    platform::UserDefaults &m_defaults;
    KVPresetStoreDelegate *m_delegate = nullptr;
    QMap<QString, QVariantMap> m_presets;
    bool m_hasUnsavedPresetChanges = false;
    bool m_writeRefused = false;
    std::optional<Damage> m_damage;
    std::function<double()> m_clock;
};
