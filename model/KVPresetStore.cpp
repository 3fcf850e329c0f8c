/*
 * Keeps the named presets in memory as a map from key to preset dictionary, reads and writes them
 * as one property-list file in the application folder, and tracks the current preset through a
 * user default. Loading goes through readStore, which uses storedPresets to sort entries into
 * presets, skipped keys and renamed duplicates. A damaged reading is handed to keepAside, which
 * copies the file aside or else refuses every later write, and records a Damage for takeDamage.
 * The save, rename and delete commands first change the map, then write the whole map through
 * savePresets, then update the current-preset default, and emit signals only when the delegate
 * reports an editor. Settings notifications set the edited mark, and only a successful save here
 * clears it.
 */
#include "model/KVPresetStore.h"

#include "model/KVNotification.h"
#include "model/KVPresetKeys.h"
#include "model/KVPresetStoreDelegate.h"
#include "model/KVUserDefaultsKeys.h"
#include "model/Localizer.h"
#include "model/ModelLog.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The user default naming the current preset. currentPresetKey and loadPresets read it, and every
// command that changes the current preset writes it.
QString currentPresetNameKey()
{
    return rawValue(KVUserDefaultsKeys::currentPresetName);
}

/// What a store file holds.
struct StoredPresets
{
    // A QMap, so keys come out sorted, and inserting under a key already held replaces that
    // preset.
    QMap<QString, QVariantMap> presets;
    /// Keys of entries that are not presets.
    QStringList skipped;
    /// Presets stored again under a name an earlier one holds, and the free names they are kept
    /// under.
    QList<std::pair<QString, QString>> renamed;
};

// "Studio 2", "Studio 3" ...: the first that no preset holds.
QString freeKeyBeside(const QString &key, const QMap<QString, QVariantMap> &presets)
{
    // Counting starts at 2 and ends at the first unused name. For example, "Studio" with "Studio
    // 2" already held yields "Studio 3"; the loop always ends because the map is finite.
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 %2").arg(key).arg(number);
        if (!presets.contains(candidate))
            return candidate;
    }
}

// The first pass takes one value per key. Repeated entries are handled afterwards, so they never
// displace a preset found in the first pass.
StoredPresets storedPresets(const platform::PropertyList::DictionaryReading &reading)
{
    StoredPresets stored;
    for (auto it = reading.entries.cbegin(); it != reading.entries.cend(); ++it) {
        if (const std::optional<QVariantMap> preset = platform::plist::dictionary(it.value()))
            stored.presets.insert(it.key(), *preset);
        else
            stored.skipped.append(it.key());
    }
    // A preset stored again under a name an earlier one holds is kept too, under a free name.
    for (const auto &[key, value] : reading.repeatedEntries) {
        std::optional<QVariantMap> preset = platform::plist::dictionary(value);
        if (!preset) {
            stored.skipped.append(key);
        } else if (!stored.presets.contains(key)) { // the first entry was no preset
            stored.presets.insert(key, *preset);
        } else {
            const QString freeKey = freeKeyBeside(key, stored.presets);
            // The name field is rewritten so that the stored dictionary names the key it is now
            // kept under.
            preset->insert(rawValue(KVPresetKeys::name), freeKey);
            stored.presets.insert(freeKey, *preset);
            stored.renamed.append({key, freeKey});
        }
    }
    return stored;
}

} // namespace

KVPresetStore::KVPresetStore(QObject *parent)
    : KVPresetStore(platform::StandardPaths::applicationSupportFolder(), KorvaneDefaults::shared(), parent)
{ }

KVPresetStore::KVPresetStore(std::optional<QString> folder, platform::UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_defaults(defaults)
{ }

KVPresetStore::~KVPresetStore() = default;

bool KVPresetStore::hasEditor() const
{
    return m_delegate && m_delegate->hasEditor();
}

std::optional<QString> KVPresetStore::storeFilePath() const
{
    if (!m_folder)
        return std::nullopt;
    return platform::Files::appendingPathComponent(*m_folder, presetsFileName());
}

double KVPresetStore::now() const
{
    if (m_clock)
        return m_clock();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Without a folder it returns before touching anything, so the map stays empty and no signal is
// sent. readStore must run first because it replaces the whole map.
void KVPresetStore::loadPresets()
{
    platform::mainThread::assertOnMainThread();
    const std::optional<QString> path = storeFilePath();
    if (!path)
        return;
    const bool readWhole = readStore(*path);

    // The default preset gets only a name and a date. dropEmptyPresets exempts it by key, so it
    // survives the next step.
    if (!m_presets.contains(defaultPresetKey())) {
        m_presets.insert(defaultPresetKey(),
            QVariantMap {{rawValue(KVPresetKeys::creationDate), now()},
                {rawValue(KVPresetKeys::name), defaultPresetKey()}});
        // A damaged file stays as it is until the user changes a preset.
        if (readWhole)
            savePresets();
    }
    // Runs after the default is added. Presets dropped here stay in the file until the next
    // successful write.
    dropEmptyPresets();

    if (!hasEditor())
        return;
    Q_EMIT presetListChanged();
    const std::optional<QString> stored = platform::plist::string(m_defaults.object(currentPresetNameKey()));
    // The stored name is kept only when presets besides the default exist and it names one of
    // them. A name left over from a deleted preset falls back to "default" and is written back.
    if (stored && m_presets.size() > 1 && m_presets.contains(*stored)) {
        Q_EMIT presetSelected(*stored);
    } else {
        m_defaults.setString(currentPresetNameKey(), defaultPresetKey());
        Q_EMIT presetSelected(defaultPresetKey());
    }
    // Sent in both branches, after the selection, so the applied preset is the one just selected.
    Q_EMIT currentPresetNeedsApplying();
}

bool KVPresetStore::readStore(const QString &path)
{
    // A missing file counts as whole, so loadPresets writes a fresh file holding the default
    // preset.
    if (!QFileInfo::exists(path))
        return true; // the first launch
    const platform::PropertyList::DictionaryReading reading =
        platform::PropertyList::readDictionaryFile(path);
    const StoredPresets stored = storedPresets(reading);
    QStringList problems;
    // Two kinds of problem are collected: the reader's own problem and keys whose values are not
    // dictionaries. Renamed duplicates alone add no problem, and their list reaches keepAside only
    // when some problem was found.
    if (!reading.isComplete())
        problems << reading.problem;
    if (!stored.skipped.isEmpty())
        problems
            << QStringLiteral("entries that are not presets: \"%1\"").arg(stored.skipped.join(u"\", \""));
    // The map is replaced even when the reading was damaged, so every preset that could be read is
    // kept.
    m_presets = stored.presets;
    if (problems.isEmpty())
        return true;
    keepAside(path, problems.join(u"; "), stored.renamed);
    return false;
}

void KVPresetStore::keepAside(
    const QString &path, const QString &reason, const QList<std::pair<QString, QString>> &renamed)
{
    // Taken before the copy is attempted, only for the log line below.
    const QStringList kept = m_presets.keys();
    const std::optional<QString> aside = platform::Files::copyAside(path);
    // Only the first damage is recorded until takeDamage clears it. A later damaged reading, for
    // example from addImportedPresets, does not replace it.
    if (!m_damage)
        m_damage = Damage {path, aside, renamed};
    if (aside) {
        qCWarning(lcModel).noquote() << QStringLiteral(
            "Presets: %1 cannot be read fully (%2); a copy is kept as %3; the presets read are \"%4\"")
                                            .arg(path, reason, *aside, kept.join(u"\", \""));
        return;
    }
    // Nothing resets this flag, so savePresets refuses every write for the rest of this object's
    // life.
    m_writeRefused = true;
    qCWarning(lcModel).noquote() << QStringLiteral(
        "Presets: %1 cannot be read fully (%2) and cannot be copied aside; it will not be written over")
                                        .arg(path, reason);
}

std::optional<KVPresetStore::Damage> KVPresetStore::takeDamage()
{
    // Returns the recorded damage and leaves none behind, so each damage is reported once.
    return std::exchange(m_damage, std::nullopt);
}

void KVPresetStore::dropEmptyPresets()
{
    // A preset that holds nothing but its name and date restores nothing; the file loses it at
    // the next write.
    const QStringList nameAndDate = {rawValue(KVPresetKeys::creationDate), rawValue(KVPresetKeys::name)};
    // keys() comes sorted, and "creationDate" sorts before "name", so only a preset with exactly
    // these two keys equals the list. erase returns the next iterator, so the loop does not
    // advance after removing.
    for (auto it = m_presets.begin(); it != m_presets.end();) {
        if (it.key() != defaultPresetKey() && it->keys() == nameAndDate)
            it = m_presets.erase(it);
        else
            ++it;
    }
}

// The checks run in order: path, refusal, folder, write. Each failure logs and returns false.
// Dereferencing m_folder below relies on a path existing only when a folder is known.
bool KVPresetStore::savePresets()
{
    platform::mainThread::assertOnMainThread();
    const std::optional<QString> path = storeFilePath();
    if (!path) {
        qWarning("Presets: no application folder is known; the presets are not saved");
        return false;
    }
    if (m_writeRefused) {
        qCWarning(lcModel).noquote()
            << QStringLiteral("Presets: %1 was not saved, to keep the unreadable file").arg(*path);
        return false;
    }
    // mkpath also reports success when the folder already exists.
    if (!QDir().mkpath(*m_folder)) {
        qCWarning(lcModel).noquote()
            << QStringLiteral("Presets: the folder %1 cannot be created").arg(*m_folder);
        return false;
    }
    // Copies each preset into a QVariant so the whole map becomes one root dictionary for the
    // writer.
    QVariantMap root;
    for (auto it = m_presets.cbegin(); it != m_presets.cend(); ++it)
        root.insert(it.key(), it.value());
    QString error;
    if (!platform::PropertyList::writeFile(root, *path, &error)) {
        qCWarning(lcModel).noquote() << QStringLiteral("Presets: %1 cannot be written: %2").arg(*path, error);
        return false;
    }
    return true;
}

bool KVPresetStore::savePresetWithTitle(const QString &title)
{
    // Mapping the title first makes a title equal to the localised default name save over
    // "default" instead of creating a second preset.
    const QString key = keyForTitle(title);
    // Without a delegate, a default-constructed configuration is stored.
    const KVPresetConfiguration configuration =
        m_delegate ? m_delegate->currentConfiguration() : KVPresetConfiguration {};
    // Replaces any preset under the key and stamps it with now(), so saving again moves it to the
    // end of keysByCreationDate.
    m_presets.insert(key, configuration.presetDictionary(key, now()));
    const bool saved = savePresets();
    // Set even when the write failed, so the current preset then exists in memory but not in the
    // file.
    m_defaults.setString(currentPresetNameKey(), key);
    if (hasEditor()) {
        Q_EMIT presetListChanged();
        Q_EMIT presetSelected(key);
    }
    if (saved)
        setHasUnsavedPresetChanges(false);
    return saved;
}

bool KVPresetStore::saveCurrentPreset()
{
    const QString key = currentPresetKey();
    // This refusal, like those in the two commands below, returns before anything changes.
    if (key == defaultPresetKey())
        return false;
    return savePresetWithTitle(key);
}

bool KVPresetStore::renameCurrentPreset(const QString &title)
{
    const QString key = currentPresetKey();
    if (key == defaultPresetKey())
        return false;
    // The old entry is removed before the save. If the title names another existing preset, that
    // preset is replaced: renaming "A" to "B" while "B" exists leaves only the new "B".
    m_presets.remove(key);
    return savePresetWithTitle(title);
}

bool KVPresetStore::deleteCurrentPreset()
{
    const QString key = currentPresetKey();
    if (key == defaultPresetKey())
        return false;
    m_presets.remove(key);
    // The write result is ignored, so this returns true even when the file was not written.
    savePresets();
    m_defaults.setString(currentPresetNameKey(), defaultPresetKey());
    if (hasEditor()) {
        Q_EMIT presetListChanged();
        Q_EMIT presetSelected(defaultPresetKey());
        Q_EMIT currentPresetNeedsApplying();
    }
    return true;
}

void KVPresetStore::chooseCurrentPreset(const QString &key)
{
    // Unknown keys change nothing. Unlike the commands above, this sends no selection signal and
    // asks for applying whether or not an editor exists.
    if (!m_presets.contains(key))
        return;
    m_defaults.setString(currentPresetNameKey(), key);
    Q_EMIT currentPresetNeedsApplying();
}

QStringList KVPresetStore::keysByCreationDate() const
{
    struct Entry
    {
        QString key;
        std::optional<double> date;
    };
    std::vector<Entry> entries;
    entries.reserve(m_presets.size());
    for (auto it = m_presets.cbegin(); it != m_presets.cend(); ++it)
        entries.push_back({it.key(), platform::plist::real(it->value(rawValue(KVPresetKeys::creationDate)))});
    // std::nullopt orders before every date.
    std::stable_sort(
        entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.date < b.date; });
    QStringList keys;
    for (const Entry &entry : entries)
        keys << entry.key;
    return keys;
}

std::optional<KVPresetConfiguration> KVPresetStore::currentPresetConfiguration() const
{
    // The current key comes from user defaults and may name a preset the map does not hold.
    const auto preset = m_presets.constFind(currentPresetKey());
    if (preset == m_presets.cend())
        return std::nullopt;
    KVPresetConfiguration configuration = KVPresetConfiguration::fromPresetDictionary(*preset);
    if (!configuration.savePath)
        configuration.savePath = platform::StandardPaths::desktopFolder();
    return configuration;
}

bool KVPresetStore::addImportedPresets(const QMap<QString, QVariantMap> &presets)
{
    const std::optional<QString> path = storeFilePath();
    if (!path)
        return false;
    // When the file exists, its presets replace the in-memory map before merging, so presets held
    // only in memory are dropped. A damaged file is set aside here just as at launch.
    readStore(*path);
    QStringList kept;
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        // An existing preset wins over an imported one with the same key, and the skipped keys are
        // only logged.
        if (m_presets.contains(it.key()))
            kept << it.key();
        else
            m_presets.insert(it.key(), it.value());
    }
    if (!kept.isEmpty()) {
        qInfo().noquote() << QStringLiteral(
            "Presets: imported presets named like existing ones were left out: \"%1\"")
                                 .arg(kept.join(u"\", \""));
    }
    return savePresets();
}

void KVPresetStore::presetChanged()
{
    setHasUnsavedPresetChanges(true);
}

void KVPresetStore::watermarkChanged(const platform::Notification &)
{
    // Only the signal depends on the editor; the edited mark is set either way.
    if (hasEditor())
        Q_EMIT settingsEdited();
    presetChanged();
}

void KVPresetStore::bulkSettingsChanged(const platform::Notification &notification)
{
    watermarkChanged(notification);
}

void KVPresetStore::observeSettingsChanges(platform::NotificationCenter &center)
{
    // Both lambdas capture this and call straight into the store's own handlers.
    center.addObserver(this, rawValue(KVNotification::watermarkSettingsDidChange), nullptr,
        [this](const platform::Notification &notification) { watermarkChanged(notification); });
    center.addObserver(this, rawValue(KVNotification::bulkSettingsDidChange), nullptr,
        [this](const platform::Notification &notification) { bulkSettingsChanged(notification); });
}

void KVPresetStore::setHasUnsavedPresetChanges(bool edited)
{
    platform::mainThread::assertOnMainThread();
    // Returning on an unchanged value keeps the signal to real changes only.
    if (edited == m_hasUnsavedPresetChanges)
        return;
    m_hasUnsavedPresetChanges = edited;
    Q_EMIT hasUnsavedPresetChangesChanged(edited);
}

QString KVPresetStore::currentPresetKey() const
{
    // A missing or non-string default falls back to "default".
    return platform::plist::string(m_defaults.object(currentPresetNameKey())).value_or(defaultPresetKey());
}

QString KVPresetStore::keyForTitle(const QString &title)
{
    // Inverse of titleForKey. A user title equal to the localised default name always maps to
    // "default" and cannot become a separate preset.
    if (title == Localizer::localizedStringForKey(QStringLiteral("defaultPresetName")))
        return defaultPresetKey();
    return title;
}

QString KVPresetStore::titleForKey(const QString &key)
{
    if (key == defaultPresetKey())
        return Localizer::localizedStringForKey(QStringLiteral("defaultPresetName"));
    return key;
}
