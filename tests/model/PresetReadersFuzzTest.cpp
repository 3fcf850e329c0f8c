// Damaged preset files, made by truncating, mutating and garbling well-formed ones, fed to the
// readers of the preset store and of the earlier presets. Whatever the bytes, nothing may crash
// or hang, and nothing the user saved may be written over. The number of files is fixed, so the
// run is short and repeatable (a fixed seed); build with sanitizers to run it deeper.

#include "model/KVOldPresetImport.h"
#include "model/KVPresetConfiguration.h"
#include "model/KVPresetStore.h"
#include "platform/ArchivedColor.h"
#include "platform/FontRegistry.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/MessageCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

// A well-formed old-format store: one fully filled preset "Trip", plus two small entries holding a
// single key each.
QByteArray oldStoreXml()
{
    const QVariantMap trip = {{"presetCurrentNameKey", "Trip"}, {"presetSaveDateKey", 1234.5},
        {"addWatermarkKey", true}, {"wTypeSelectedIndexKey", 2}, {"watermarkTextKey", "© Harbour"},
        {"fontnameKey", "DejaVu Sans"}, {"fontMemberKey", "Bold"}, {"fontsizeKey", "36"},
        {"fontcolorRedKey", 0.5}, {"fontcolorGreenKey", 0.25}, {"fontcolorBlueKey", 1},
        {"fontcolorAlphaKey", 0.75}, {"isUnderLineFontCheckedKey", true}, {"opacityKey", 80},
        {"watermarkPositionKeyX", 37}, {"watermarkPositionKeyY", 12.5}, {"watermarkImageWidthKey", 120},
        {"watermarkImageHeightKey", 40}, {"watermarkImagePathKey", "/pics/logo.png"},
        {"watermarkImageDataKey", QByteArray("II*\0\x08\0\0\0", 8)},
        {"watermarkIsScaleProportionallyKey", true}, {"watermarkRotateAngleKey", -30.0},
        {"dateStampSelectedIndexKey", 2}, {"resizeKey", true}, {"resizeUnitIndexKey", 3},
        {"resizeWidthKey", "800"}, {"resizeHeightKey", "600"}, {"DontEnlargeWhenResizeMaxSize", true},
        {"optimizeKey", true}, {"optimizationLevelKey", 4}, {"renameKey", true},
        {"renameFileNameKey", "trip"}, {"startNumberKey", "7"}, {"zeroCountKey", 2}, {"isSuffixKey", false},
        {"formatTypeKey", 2}, {"savePathKey", "/home/u/Out"}};
    // The top-level dictionary maps preset names to preset dictionaries.
    const QVariantMap store = {{"default preset", QVariantMap {{"presetSaveDateKey", 1.0}}}, {"Trip", trip},
        {"default", QVariantMap {{"optimizeKey", true}}}};
    return platform::PropertyList::toXml(store).value();
}

// A well-formed current store built through KVPresetConfiguration, so its layout is whatever
// presetDictionary writes: two named presets with a text and an image watermark, plus a small
// "default" entry.
QByteArray presetStoreXml()
{
    KVPresetConfiguration configuration;
    auto text = std::make_shared<KVWatermark>();
    text->setText(QStringLiteral("© Studio"));
    text->setFontColor({0.25f, 0.5f, 0.75f, 1});
    text->setRelativePosition(QPointF(0.2, 0.8));
    auto image = std::make_shared<KVWatermark>();
    image->setType(KVWatermarkType::image);
    image->setImagePath(QStringLiteral("/pics/logo.png"));
    configuration.watermarks = {text, image};
    configuration.resizeSettings.setIsResizeEnabled(true);
    configuration.resizeSettings.width = 1024;
    configuration.optimizeSettings.setIsOptimizeEnabled(true);
    configuration.formatSettings.setIsFormatEnabled(true);
    configuration.metadataSettings.setIsMetadataEnabled(true);
    configuration.renameSettings.setIsRenameEnabled(true);
    configuration.renameSettings.name = QStringLiteral("trip");
    configuration.savePath = QStringLiteral("/home/u/Out");
    const QVariantMap store = {{"Web", configuration.presetDictionary(QStringLiteral("Web"), 1000.5)},
        {"Print", configuration.presetDictionary(QStringLiteral("Print"), 2000)},
        {"default", QVariantMap {{"name", "default"}, {"creationDate", 1.0}}}};
    return platform::PropertyList::toXml(store).value();
}

/// Damaged copies of a well-formed file: cut short, bytes changed, elements of one type renamed
/// to another (so that well-formed files hold values of unexpected types), and random bytes.
class Damage
{
public:
    // The random generator starts from a fixed seed, so a Damage built from the same original
    // yields the same files on each run.
    explicit Damage(QByteArray original)
        : m_original(std::move(original))
    { }

    // Keeps the first size*i/of bytes; for example, with 1000 bytes, i = 25 and of = 100 gives 250
    // bytes. Since i runs from 0 to of-1 in files(), the empty file is included and the whole file
    // never is.
    QByteArray truncated(int i, int of) const { return m_original.left(m_original.size() * i / of); }

    // Applies 1 to 8 random edits: overwrite, insert, delete or duplicate a slice.
    QByteArray mutated()
    {
        QByteArray bytes = m_original;
        const int edits = pick(1, 8);
        // The loop stops if deletions have emptied the array, because every edit needs a position
        // inside it.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = pick(0, int(bytes.size()) - 1);
            switch (pick(0, 3)) {
            case 0:
                bytes[at] = char(pick(0, 255));
                break;
            case 1:
                bytes.insert(at, char(pick(0, 255)));
                break;
            case 2:
                // Deletes 1 to 16 bytes starting at `at`.
                bytes.remove(at, pick(1, 16));
                break;
            default:
                // Copies up to 64 bytes from a random place to `at`, which tends to duplicate tags
                // and values.
                bytes.insert(at, bytes.mid(pick(0, int(bytes.size()) - 1), pick(1, 64)));
                break;
            }
        }
        return bytes;
    }

    // Renames 1 to 4 elements from one plist type to another while keeping them well formed, so
    // the readers see valid XML holding values of unexpected types.
    QByteArray retyped()
    {
        static const QByteArray kinds[] = {
            "integer", "real", "string", "data", "date", "dict", "array", "key"};
        QByteArray bytes = m_original;
        for (int e = pick(1, 4); e > 0; --e) {
            const QByteArray &from = kinds[pick(0, 7)];
            const QByteArray &to = kinds[pick(0, 7)];
            // The search starts at a random offset, so the edits spread through the file; if no
            // such tag follows that offset, this edit is skipped.
            const qsizetype at = bytes.indexOf("<" + from + ">", pick(0, int(bytes.size()) - 1));
            if (at < 0)
                continue;
            // The first closing tag after `at` may belong to a nested element of the same kind, so
            // the renamed pair can be unbalanced. That only adds to the damage.
            const qsizetype close = bytes.indexOf("</" + from + ">", at);
            if (close < 0)
                continue;
            // The closing tag is replaced first. `at` lies before `close`, so it stays valid even
            // when the new tag has a different length than the old one.
            bytes.replace(close, from.size() + 3, "</" + to + ">");
            bytes.replace(at, from.size() + 2, "<" + to + ">");
        }
        return bytes;
    }

    // 0 to 512 random bytes. Half the time they follow an XML plist prolog, so the parser gets
    // past the header before it meets the noise.
    QByteArray garbage()
    {
        QByteArray bytes(pick(0, 512), '\0');
        for (char &c : bytes)
            c = char(pick(0, 255));
        return pick(0, 1) ? "<?xml version=\"1.0\"?><plist version=\"1.0\">" + bytes : bytes;
    }

    /// Every kind of damage, `count` files of the random kinds.
    QList<QByteArray> files(int truncations, int count)
    {
        // The truncations come first, then `count` files cycling retyped, mutated, garbage; with
        // count 900 that is 300 of each.
        QList<QByteArray> files;
        for (int i = 0; i < truncations; ++i)
            files << truncated(i, truncations);
        for (int i = 0; i < count; ++i)
            files << (i % 3 == 0 ? retyped() : i % 3 == 1 ? mutated() : garbage());
        return files;
    }

private:
    int pick(int low, int high)
    {
        // Clamping `high` to `low` keeps the distribution valid when a range is empty. For
        // example, pick(0, -1) on an empty array gives 0.
        return std::uniform_int_distribution<int>(low, std::max(low, high))(m_random);
    }

    QByteArray m_original;
    std::mt19937 m_random {20261212};
};

// Returns an empty array when the file cannot be opened.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a KVWatermark from each watermark dictionary and turns it back into a dictionary, so both
// directions meet damaged values. The result is discarded; only completing without a crash
// matters.
void readEveryWatermark(const QMap<QString, QVariantMap> &presets)
{
    for (const QVariantMap &preset : presets) {
        for (const QVariant &entry : preset.value("watermarks").toList()) {
            // Entries that are not dictionaries are skipped.
            if (const auto dictionary = platform::plist::dictionary(entry))
                (void)KVWatermark(*dictionary).dictionaryRepresentation();
        }
    }
}

} // namespace

// 100 truncations plus 900 random files; each one is written to the same path, replacing the
// previous one.
TEST(PresetReadersFuzz, DamagedEarlierPresetsNeverCrashAndTheirFileIsOnlyRead)
{
    testsupport::TempDir dir;
    testsupport::MessageCapture quiet;
    // One set of defaults, built from an empty path, serves every store opened in this test.
    platform::UserDefaults defaults {QString()};
    Damage damage(oldStoreXml());
    int offered = 0;
    const QList<QByteArray> files = damage.files(100, 900);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString oldStore = dir.write(QStringLiteral("Korvane/presets.plist"), files[i]);
        // Files the reader rejects are skipped and do not count as offered.
        const std::optional<QVariantMap> old = KVOldPresetImport::readOldStore(oldStore);
        if (!old)
            continue;
        ++offered;
        const auto presets =
            KVOldPresetImport::convertOldPresets(*old, 1.0, platform::FontRegistry::shared());
        readEveryWatermark(presets);
        if (i % 10 == 0) { // writing every store would only slow the run
            // The store lives in a separate directory, so adding presets there cannot touch the
            // old store's file.
            KVPresetStore store(dir.file(QStringLiteral("Korvane2")), defaults);
            store.addImportedPresets(presets);
        }
        // ASSERT stops at the first file whose bytes changed, and the index names it.
        ASSERT_EQ(contents(oldStore), files[i]) << "file " << i;
    }
    EXPECT_GT(offered, 60); // the damage still reaches the conversion
}

// 40 truncations plus 300 random files. Each gets its own directory and defaults, so one damaged
// store cannot affect the next.
TEST(PresetReadersFuzz, DamagedPresetStoresNeverCrashAndAreNeverWrittenOver)
{
    testsupport::MessageCapture quiet;
    Damage damage(presetStoreXml());
    int loaded = 0;
    const QList<QByteArray> files = damage.files(40, 300);
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        testsupport::TempDir dir;
        platform::UserDefaults defaults {QString()};
        const QString path = dir.write(QStringLiteral("Korvane2/presets.plist"), files[i]);
        KVPresetStore store(dir.file(QStringLiteral("Korvane2")), defaults);
        store.loadPresets();
        readEveryWatermark(store.presetsDictionary());
        // Counts only stores whose loaded dictionary holds more than one entry.
        loaded += store.presetsDictionary().size() > 1;

        const QByteArray now = contents(path);
        // A file left byte-for-byte unchanged passes at once.
        if (now == files[i])
            continue;
        // Written over: either every preset of the file is still there, or the file was kept.
        const std::optional<QVariant> before = platform::PropertyList::fromXml(files[i]);
        const QVariantMap after = platform::PropertyList::fromXml(now).value_or(QVariant()).toMap();
        bool everyPresetKept = before && platform::plist::dictionary(*before);
        if (everyPresetKept) {
            const QVariantMap presets = before->toMap();
            // Every top-level entry of the damaged file must appear with an equal value in the
            // rewritten file; extra entries are allowed.
            for (auto it = presets.cbegin(); it != presets.cend(); ++it)
                everyPresetKept = everyPresetKept && after.value(it.key()) == it.value();
        }
        // Otherwise, exactly one file named presets.plist.unreadable-* must exist and hold the
        // damaged bytes unchanged.
        const QStringList aside = QDir(dir.file(QStringLiteral("Korvane2")))
                                      .entryList({QStringLiteral("presets.plist.unreadable-*")});
        const bool keptAside =
            aside.size() == 1 && contents(dir.file(QStringLiteral("Korvane2/") + aside.first())) == files[i];
        ASSERT_TRUE(everyPresetKept || keptAside);
    }
    // Requires that at least 16 of the 340 damaged stores still load more than one entry.
    EXPECT_GT(loaded, 15);
}
