/*
 * Tests that KVPresetStore loads, repairs, saves and selects presets kept in a property list
 * inside an application folder. The fixture builds each store in a temporary folder with a
 * settable clock, a shared UserDefaults and a delegate that records emitted signals as words. The
 * tests then read the written file back through PropertyList. Stores are used in the order the
 * application uses them: make, then loadPresets, then saves. The current preset's name is checked
 * under "currentPresetName" in the defaults. Damaged, unreadable and unwritable files are checked
 * for what is kept in memory, what is copied aside and what is reported.
 */
#include "model/KVPresetStore.h"

#include "model/KVNotification.h"
#include "model/KVPresetStoreDelegate.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/MessageCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>

#include <cstring>

#include <gtest/gtest.h>

namespace {

/// Stands in for the application: hands over a configuration and records what the store
/// announces to the editor.
class RecordingDelegate : public KVPresetStoreDelegate
{
public:
    // The store saves whatever this returns. With hasEditor false the store emits no list, select
    // or apply signals, as the test without an editor shows.
    KVPresetConfiguration currentConfiguration() const override { return configuration; }
    bool hasEditor() const override { return editor; }

    // Each signal is logged as a short word, so a test compares one list to check both which
    // signals came and in what order. "select" carries the preset key.
    void listen(KVPresetStore &store)
    {
        QObject::connect(
            &store, &KVPresetStore::presetListChanged, [this] { calls << QStringLiteral("fill"); });
        QObject::connect(&store, &KVPresetStore::presetSelected,
            [this](const QString &key) { calls << QStringLiteral("select ") + key; });
        QObject::connect(
            &store, &KVPresetStore::currentPresetNeedsApplying, [this] { calls << QStringLiteral("apply"); });
        QObject::connect(
            &store, &KVPresetStore::settingsEdited, [this] { calls << QStringLiteral("start"); });
    }

    KVPresetConfiguration configuration;
    bool editor = true;
    QStringList calls;
};

class PresetStoreTest : public testing::Test
{
protected:
    // The clock lambda reads the fixture's clock member at each call, so changing clock in a test
    // changes the creation date of later saves. Passing nullopt as the folder gives a store with
    // no application folder.
    std::unique_ptr<KVPresetStore> makeStore(std::optional<QString> folder)
    {
        auto store = std::make_unique<KVPresetStore>(folder, defaults);
        store->setDelegate(&delegate);
        delegate.listen(*store);
        store->setClockForTesting([this] { return clock; });
        return store;
    }
    // Every other test uses the "Korvane2" folder inside the temporary directory.
    std::unique_ptr<KVPresetStore> makeStore() { return makeStore(dir.file(QStringLiteral("Korvane2"))); }

    QString storePath() const { return dir.file(QStringLiteral("Korvane2/presets.plist")); }
    // Returns an empty map when the file is missing or not a readable property list, so key checks
    // fail instead of crashing.
    QVariantMap storedFile() const
    {
        const std::optional<QVariant> root = platform::PropertyList::readFile(storePath());
        return root ? root->toMap() : QVariantMap();
    }
    // Writes raw bytes, so a test can store files the property list writer could never make.
    void writeStore(const QByteArray &bytes) const
    {
        dir.write(QStringLiteral("Korvane2/presets.plist"), bytes);
    }
    // Creates the folder first because the writer does not make parent folders here, and it
    // asserts that the write worked.
    void writeStore(const QVariantMap &presets) const
    {
        QDir().mkpath(dir.file(QStringLiteral("Korvane2")));
        ASSERT_TRUE(platform::PropertyList::writeFile(presets, storePath()));
    }
    // Copies of a damaged store sit next to it under the "presets.plist.unreadable-" prefix, and
    // tests count them.
    QStringList copiesAside() const
    {
        return QDir(dir.file(QStringLiteral("Korvane2")))
            .entryList({QStringLiteral("presets.plist.unreadable-*")});
    }
    QString currentName() const { return defaults.stringForKey(QStringLiteral("currentPresetName")); }

    // With no extra keys the preset holds only a name and date. Loading treats such a preset as
    // empty and drops it.
    static QVariantMap preset(const QString &name, QVariantMap extra = {})
    {
        extra.insert(QStringLiteral("name"), name);
        extra.insert(QStringLiteral("creationDate"), 1000.0);
        return extra;
    }

    testsupport::TempDir dir;
    // One defaults object serves every store in a test, so a current name saved by one store is
    // seen by the next.
    platform::UserDefaults defaults {QString()};
    RecordingDelegate delegate;
    // The clock has a fractional part, so a stored date must keep the exact real to compare equal.
    double clock = 1700000000.5;
};

} // namespace

// On first launch the file holds only "default", dated by the clock, and the store emits fill,
// select and apply in that order. The preset counts as unedited, and no copy is made aside.
TEST_F(PresetStoreTest, FirstLaunchWritesTheDefaultPresetAndAppliesIt)
{
    auto store = makeStore();
    store->loadPresets();
    const QVariantMap expected = {{"default", QVariantMap {{"name", "default"}, {"creationDate", clock}}}};
    EXPECT_EQ(storedFile(), expected);
    EXPECT_EQ(currentName(), QStringLiteral("default"));
    EXPECT_EQ(delegate.calls, QStringList({"fill", "select default", "apply"}));
    EXPECT_FALSE(store->hasUnsavedPresetChanges());
    EXPECT_EQ(KVPresetStore::titleForKey(QStringLiteral("default")), QStringLiteral("Default"));
    EXPECT_TRUE(copiesAside().isEmpty());
}

// A save writes the delegate's configuration dated by the clock and makes it current. After a
// restart, the current name in defaults makes the new store select and apply "Web".
TEST_F(PresetStoreTest, SavedPresetsComeBackAfterARestart)
{
    auto watermark = std::make_shared<KVWatermark>();
    watermark->setText(QStringLiteral("© Studio"));
    watermark->setFontColor({0.25f, 0.5f, 0.75f, 1});
    delegate.configuration.watermarks = {watermark};
    delegate.configuration.metadataSettings.setIsMetadataEnabled(true);
    delegate.configuration.metadataSettings.metadataOptions = KVMetadataSettings::KVMetadataOptions(3);
    delegate.configuration.savePath = QStringLiteral("/home/u/Out");
    {
        // The inner scope destroys the first store before the file is read and reloaded.
        auto store = makeStore();
        store->loadPresets();
        ASSERT_TRUE(store->savePresetWithTitle(QStringLiteral("Web")));
        EXPECT_EQ(currentName(), QStringLiteral("Web"));
        // mid(3) skips the three load signals. A save only refills and selects, and it does not
        // apply.
        EXPECT_EQ(delegate.calls.mid(3), QStringList({"fill", "select Web"}));
    }
    const QVariantMap web = storedFile().value("Web").toMap();
    EXPECT_EQ(web, delegate.configuration.presetDictionary(QStringLiteral("Web"), clock));

    delegate.calls.clear();
    auto reloaded = makeStore();
    reloaded->loadPresets();
    // Keys come back sorted, and "Web" sorts before "default" because 'W' is below 'd'.
    EXPECT_EQ(reloaded->presetsDictionary().keys(), QStringList({"Web", "default"}));
    EXPECT_EQ(reloaded->presetsDictionary().value("Web"), web);
    EXPECT_EQ(delegate.calls, QStringList({"fill", "select Web", "apply"}));
    // Rebuilding a watermark from the stored map checks that the fractional colour channels
    // survive the file.
    const KVWatermark restored(web.value("watermarks").toList().value(0).toMap());
    EXPECT_EQ(restored.fontColor(), watermark->fontColor());
}

// Saving a second time under the same title replaces the entry. The file then holds two presets,
// "default" and "Web", and the second save's date and path.
TEST_F(PresetStoreTest, SavingTwiceUnderOneTitleKeepsOneEntryWithTheLaterDate)
{
    auto store = makeStore();
    store->loadPresets();
    delegate.configuration.savePath = QStringLiteral("/a");
    store->savePresetWithTitle(QStringLiteral("Web"));
    clock += 60;
    delegate.configuration.savePath = QStringLiteral("/b");
    store->savePresetWithTitle(QStringLiteral("Web"));
    const QVariantMap stored = storedFile();
    EXPECT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.value("Web").toMap().value("creationDate").toDouble(), clock);
    EXPECT_EQ(stored.value("Web").toMap().value("savePath").toString(), QStringLiteral("/b"));
}

// "Empty" holds only a name and date, so loading drops it. "Foreign" lacks a date but holds a save
// path and is kept. The missing default is written as soon as it is added, before the empty preset
// is dropped, so the file still lists "Empty" until the next savePresets.
TEST_F(PresetStoreTest, LoadingRepairsTheDefaultAndDropsPresetsThatHoldNothing)
{
    writeStore(QVariantMap {
        {"Empty", preset("Empty")},
        {"Kept", preset("Kept", {{"savePath", "/x"}})},
        {"Foreign", QVariantMap {{"name", "Foreign"}, {"savePath", "/y"}}},
    });
    auto store = makeStore();
    store->loadPresets();
    // The missing default was added and written at once; the empty preset was still in memory then.
    EXPECT_EQ(storedFile().keys(), QStringList({"Empty", "Foreign", "Kept", "default"}));
    EXPECT_EQ(store->presetsDictionary().keys(), QStringList({"Foreign", "Kept", "default"}));
    store->savePresets();
    EXPECT_EQ(storedFile().keys(), QStringList({"Foreign", "Kept", "default"}));
}

// The stored current name is used only if it is a string naming a kept preset, and otherwise
// "default" is selected and written back to defaults. A "Web" holding nothing is dropped first, so
// the name "Web" no longer matches. A "Web" with a save path stays, and "default" is added beside
// it.
TEST_F(PresetStoreTest, TheCurrentPresetMustExistAmongOthers)
{
    struct Case
    {
        const char *name;
        QVariantMap store;
        QVariant current;
        QString selected;
    };
    const QVariantMap onlyWeb = {{"Web", preset("Web", {{"savePath", "/x"}})}};
    const QVariantMap webAndDefault = {
        {"Web", preset("Web", {{"savePath", "/x"}})}, {"default", preset("default")}};
    const Case cases[] = {
        {"stored and present", webAndDefault, QStringLiteral("Web"), QStringLiteral("Web")},
        {"stored but gone", webAndDefault, QStringLiteral("Print"), QStringLiteral("default")},
        {"not a string", webAndDefault, qint64(3), QStringLiteral("default")},
        {"nothing stored", webAndDefault, QVariant(), QStringLiteral("default")},
        {"the only other preset is dropped", QVariantMap {{"Web", preset("Web")}}, QStringLiteral("Web"),
            QStringLiteral("default")},
        {"a store of one user preset gains the default", onlyWeb, QStringLiteral("Web"),
            QStringLiteral("Web")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh file and sets or clears the stored current name, so no
        // case sees an earlier one's state.
        QFile::remove(storePath());
        writeStore(c.store);
        defaults.setObject(QStringLiteral("currentPresetName"), c.current);
        delegate.calls.clear();
        makeStore()->loadPresets();
        EXPECT_EQ(delegate.calls, QStringList({"fill", "select " + c.selected, "apply"}));
        if (c.selected == u"default") {
            EXPECT_EQ(currentName(), QStringLiteral("default"));
        }
    }
}

// Without an editor the store emits nothing at all, but loading and saving still write the file.
TEST_F(PresetStoreTest, WithoutTheEditorNothingIsSelectedOrApplied)
{
    delegate.editor = false;
    auto store = makeStore();
    store->loadPresets();
    store->savePresetWithTitle(QStringLiteral("Web"));
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_EQ(storedFile().keys(), QStringList({"Web", "default"}));
}

// With no folder nothing is loaded and there is no store path. The failed savePresets logs a
// message, which MessageCapture holds so it does not reach the output.
TEST_F(PresetStoreTest, WithoutAnApplicationFolderNothingIsReadOrWritten)
{
    auto store = makeStore(std::nullopt);
    store->loadPresets();
    EXPECT_TRUE(store->presetsDictionary().isEmpty());
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_FALSE(store->storeFilePath().has_value());
    testsupport::MessageCapture log;
    EXPECT_FALSE(store->savePresets());
}

// The title "Default" maps to the key "default", so saving under it overwrites the default preset
// and stores "default" as its name. Only "Default" and "default" are mapped; "Defaults" stays as
// it is.
TEST_F(PresetStoreTest, PresetsAreIdentifiedByKeyAndTheDefaultNameMeansDefault)
{
    auto store = makeStore();
    store->loadPresets();
    delegate.calls.clear();
    delegate.configuration.savePath = QStringLiteral("/out");
    store->savePresetWithTitle(QStringLiteral("Default"));
    EXPECT_EQ(store->presetsDictionary().keys(), QStringList({"default"}));
    EXPECT_EQ(
        store->presetsDictionary().value("default").value("name").toString(), QStringLiteral("default"));
    EXPECT_EQ(currentName(), QStringLiteral("default"));
    EXPECT_EQ(delegate.calls, QStringList({"fill", "select default"}));
    EXPECT_EQ(KVPresetStore::keyForTitle(QStringLiteral("Default")), QStringLiteral("default"));
    EXPECT_EQ(KVPresetStore::keyForTitle(QStringLiteral("default")), QStringLiteral("default"));
    EXPECT_EQ(KVPresetStore::keyForTitle(QStringLiteral("Defaults")), QStringLiteral("Defaults"));
    EXPECT_EQ(KVPresetStore::titleForKey(QStringLiteral("Web")), QStringLiteral("Web"));
    EXPECT_EQ(store->currentPresetKey(), QStringLiteral("default"));
}

// Of a damaged store every preset that can still be read is kept. The file is copied aside once,
// stays as it is until a preset changes, and the damage is reported once per reading.
TEST_F(PresetStoreTest, ADamagedStoreKeepsWhatCanBeReadAndIsWrittenOnlyAfterAChange)
{
    // "Hurt" sits between two good presets, and its save path is the value each variant breaks.
    const QVariantMap good = preset("Good", {{"savePath", "/x"}});
    const QVariantMap later = preset("Later", {{"savePath", "/z"}});
    const auto store = [&](const QVariant &hurtPath) {
        return *platform::PropertyList::toXml(QVariantMap {
            {"Good", good}, {"Hurt", preset("Hurt", {{"savePath", hurtPath}})}, {"Later", later}});
    };
    const QByteArray three = store(QStringLiteral("/y"));
    // Renaming Later's key to "Good" gives a file with two entries under one key.
    const QByteArray goodTwice = QByteArray(three).replace("<key>Later</key>", "<key>Good</key>");
    QByteArray hurtSavePathTwice = three;
    // The first creationDate key after "Hurt" belongs to Hurt. Renaming it gives Hurt's map a
    // savePath key twice, and the first one holds the real 1000.0.
    hurtSavePathTwice.replace(three.indexOf("<key>creationDate</key>", three.indexOf("<key>Hurt</key>")),
        qsizetype(std::strlen("<key>creationDate</key>")), "<key>savePath</key>");
    // 300 wrappings around an empty list make one preset nested deeply enough that the case
    // expects it to be rejected while the others survive.
    QVariant deep = QVariantList {};
    for (int i = 0; i < 300; ++i)
        deep = QVariantList {deep};
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList keptKeys; // besides "default"
    };
    // keptKeys lists what survives besides "default". Cutting the file inside Hurt keeps only the
    // preset before the cut. A file that cannot be read as a whole dictionary keeps nothing.
    const Case cases[] = {
        {"entries that are not presets among good ones",
            *platform::PropertyList::toXml(QVariantMap {
                {"Good", good}, {"Broken", QStringLiteral("not a preset")}, {"List", QVariantList {1, 2}}}),
            {"Good"}},
        {"one bad byte inside one preset", QByteArray(three).replace("<string>/y<", "<string>/\xff<"),
            {"Good", "Later"}},
        {"too deep a nesting in one preset", store(deep), {"Good", "Later"}},
        {"cut short inside a preset", three.left(three.indexOf("<string>/y<")), {"Good"}},
        {"an empty file", QByteArray(""), {}},
        {"not a property list", QByteArray("\x00\x01garbage\xff", 11), {}},
        {"root is an array", *platform::PropertyList::toXml(QVariantList {good}), {}},
        {"two presets under one name", goodTwice, {"Good", "Good 2", "Hurt"}},
        {"a key twice inside a preset", hurtSavePathTwice, {"Good", "Hurt", "Later"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole folder is removed so copies left by earlier cases are not counted.
        QDir(dir.file(QStringLiteral("Korvane2"))).removeRecursively();
        writeStore(c.bytes);
        const QStringList expectedKeys = c.keptKeys + QStringList {QStringLiteral("default")};
        // The second launch must find the first launch's copy and not make another, yet it still
        // reports the damage.
        for (int launch = 0; launch < 2; ++launch) {
            testsupport::MessageCapture log;
            auto loaded = makeStore();
            loaded->loadPresets();
            EXPECT_EQ(loaded->presetsDictionary().keys(), expectedKeys);
            if (!c.keptKeys.isEmpty()) {
                EXPECT_EQ(loaded->presetsDictionary().value("Good"), good);
            }
            // Adding "default" at load does not rewrite a damaged file, so the bytes stay exactly
            // as written.
            EXPECT_EQ(testsupport::readFile(storePath()), c.bytes); // not written over at launch
            const QStringList aside = copiesAside();
            ASSERT_EQ(aside.size(), 1); // the second launch finds its copy
            const QString copy = dir.file(QStringLiteral("Korvane2/") + aside.front());
            EXPECT_EQ(testsupport::readFile(copy), c.bytes);
            EXPECT_TRUE(log.contains(QStringLiteral("a copy is kept as")));
            // takeDamage hands the report over once and then returns nothing.
            const std::optional<KVPresetStore::Damage> damage = loaded->takeDamage();
            ASSERT_TRUE(damage);
            EXPECT_EQ(damage->storePath, storePath());
            EXPECT_EQ(damage->keptCopy, copy);
            EXPECT_FALSE(loaded->takeDamage());
            // Only a change writes the file. The write holds the kept presets plus "New", sorted
            // because keys are read back in sorted order, and the copy aside stays untouched.
            if (launch == 1) {
                // A change writes what was kept, with the change.
                EXPECT_TRUE(loaded->savePresetWithTitle(QStringLiteral("New")));
                QStringList written = expectedKeys + QStringList {QStringLiteral("New")};
                written.sort();
                EXPECT_EQ(storedFile().keys(), written);
                EXPECT_EQ(testsupport::readFile(copy), c.bytes);
            }
        }
    }
    // Of two presets under one name the later is kept under a free name, which the damage tells;
    // of a key twice inside a preset the first value stays.
    writeStore(goodTwice);
    auto twice = makeStore();
    twice->loadPresets();
    // The later duplicate is kept under "Good 2", its name inside the map is changed to match, and
    // it keeps Later's path "/z".
    EXPECT_EQ(twice->presetsDictionary().value("Good 2"), preset("Good 2", {{"savePath", "/z"}}));
    using Renamed = QList<std::pair<QString, QString>>;
    EXPECT_EQ(twice->takeDamage().value().renamedPresets, (Renamed {{"Good", "Good 2"}}));
    writeStore(hurtSavePathTwice);
    auto inner = makeStore();
    inner->loadPresets();
    EXPECT_EQ(
        inner->presetsDictionary().value("Hurt"), (QVariantMap {{"name", "Hurt"}, {"savePath", 1000.0}}));
    EXPECT_TRUE(inner->takeDamage().value().renamedPresets.isEmpty());
    // A store read whole reports nothing.
    writeStore(QVariantMap {{"Good", good}});
    auto whole = makeStore();
    whole->loadPresets();
    EXPECT_FALSE(whole->takeDamage());
}

// A folder at the store's path can be neither read nor copied aside, so the store refuses to write
// there for the whole run. The edit mark set before loading survives the failed save.
TEST_F(PresetStoreTest, AStoreThatCannotBeCopiedAsideIsNeverWrittenOver)
{
    // A folder where the file should be can be neither read nor copied.
    QDir().mkpath(storePath());
    testsupport::MessageCapture log;
    auto store = makeStore();
    store->presetChanged();
    store->loadPresets();
    EXPECT_TRUE(QFileInfo(storePath()).isDir());
    EXPECT_TRUE(log.contains(QStringLiteral("cannot be copied aside")));
    EXPECT_TRUE(store->presetsDictionary().contains("default")); // the run goes on in memory
    EXPECT_FALSE(store->savePresetWithTitle(QStringLiteral("Web")));
    EXPECT_TRUE(QFileInfo(storePath()).isDir());
    EXPECT_TRUE(store->hasUnsavedPresetChanges());
}

// A file at the folder's path makes every write fail. The mark was already set by presetChanged,
// so it does not change and no signal is emitted, and the blocking file keeps its bytes.
TEST_F(PresetStoreTest, AFailedWriteIsLoggedAndKeepsTheEditedMark)
{
    // The application folder's path is taken by a file, so the store cannot be written.
    const QString blocked = dir.write(QStringLiteral("Korvane2"), "a file");
    auto store = makeStore(blocked);
    store->presetChanged();
    QSignalSpy spy(store.get(), &KVPresetStore::hasUnsavedPresetChangesChanged);
    testsupport::MessageCapture log;
    EXPECT_FALSE(store->savePresetWithTitle(QStringLiteral("Web")));
    EXPECT_TRUE(log.contains(QStringLiteral("Presets:")));
    EXPECT_TRUE(store->hasUnsavedPresetChanges());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(store->presetsDictionary().contains("Web")); // memory keeps it for the run
    EXPECT_EQ(testsupport::readFile(blocked), QByteArray("a file"));
}

// selectedSettingsDidChange leaves the mark alone, while a watermark change or bulk change sets it
// and emits settingsEdited each time. The mark signal fires only when the mark flips, and a save
// clears it.
TEST_F(PresetStoreTest, EveryWatermarkOrSettingsChangeMarksThePresetAsEdited)
{
    platform::NotificationCenter center;
    auto store = makeStore();
    store->observeSettingsChanges(center);
    QSignalSpy spy(store.get(), &KVPresetStore::hasUnsavedPresetChangesChanged);

    center.post(QStringLiteral("selectedSettingsDidChange"));
    EXPECT_FALSE(store->hasUnsavedPresetChanges());
    // Carries an opacity change as its user info.
    center.post(QStringLiteral("watermarkSettingsDidChange"), this,
        watermarkChangeUserInfo(KVWatermarkChangeType::opacityChanged));
    EXPECT_TRUE(store->hasUnsavedPresetChanges());
    center.post(QStringLiteral("bulkSettingsDidChange"));
    EXPECT_EQ(delegate.calls, QStringList({"start", "start"}));
    ASSERT_EQ(spy.count(), 1); // signalled when the mark changes, not on every change
    EXPECT_TRUE(spy.front().front().toBool());

    store->savePresetWithTitle(QStringLiteral("Web"));
    EXPECT_FALSE(store->hasUnsavedPresetChanges());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.back().front().toBool());

    // After the store is destroyed, a posted change reaches no observer, so the "start" count
    // stays at 2.
    store.reset(); // the observers end with the store
    center.post(QStringLiteral("bulkSettingsDidChange"));
    EXPECT_EQ(delegate.calls.count("start"), 2);
}
