/*
 * Looks texts up by key in the main bundle's tables, then in the tables of the bundle's
 * development localization, and finally gives the key itself. All shared state sits in one
 * function-local LocalizerState guarded by its mutex. The development-language tables are cached
 * there with their opening time and a generation number. Each use checks the cache's age and
 * reopens it once it is 5000 ms old; a main-thread timer only frees the memory sooner.
 */
#include "model/Localizer.h"

#include "model/ModelLog.h"
#include "platform/Bundle.h"
#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <memory>
#include <mutex>

namespace {

constexpr qint64 nativeBundleLifetimeMs = 5000;

struct LocalizerState
{
    std::recursive_mutex mutex;
    QStringList suffixes;
    std::shared_ptr<platform::LocalizedTables> nativeBundle;
    qint64 nativeBundleOpenedAt = 0;
    // Raised at each opening and each explicit drop, so a pending drop timer can tell whether the
    // tables it was scheduled for are still the cached ones.
    quint64 nativeBundleGeneration = 0;
    int nativeBundleOpenCount = 0;
    std::function<qint64()> clock;
};

LocalizerState &state()
{
    static LocalizerState s;
    return s;
}

qint64 nowMs()
{
    LocalizerState &s = state();
    return s.clock ? s.clock() : QDateTime::currentMSecsSinceEpoch();
}

// Drops the cached tables after their lifetime; the timer is only a release of memory, the
// lifetime itself is checked on every use.
void scheduleDrop(quint64 generation)
{
    QCoreApplication *app = QCoreApplication::instance();
    // QTimer needs the application's event loop, so off the main thread, or before a
    // QCoreApplication exists, no timer is set and only the age check in nativeBundle retires the
    // tables.
    if (!app || QThread::currentThread() != app->thread())
        return;
    QTimer::singleShot(nativeBundleLifetimeMs, app, [generation] {
        LocalizerState &s = state();
        std::lock_guard lock(s.mutex);
        // Tables reopened or dropped since this timer was set carry a newer generation and are
        // left alone.
        if (s.nativeBundleGeneration == generation)
            s.nativeBundle.reset();
    });
}

std::shared_ptr<platform::LocalizedTables> nativeBundle()
{
    LocalizerState &s = state();
    std::lock_guard lock(s.mutex);
    // Example: tables opened at 1000 and a lookup at 6000 give 5000 >= 5000, so they are discarded
    // and opened again, which adds one to the open count.
    if (s.nativeBundle && nowMs() - s.nativeBundleOpenedAt >= nativeBundleLifetimeMs)
        s.nativeBundle.reset();
    if (s.nativeBundle)
        return s.nativeBundle;
    const platform::Bundle &main = platform::Bundle::main();
    const QString language = main.developmentLocalization();
    const std::optional<QString> path = main.pathForResource(language, QStringLiteral("lproj"));
    if (!path) {
        qCWarning(lcModel).noquote() << QStringLiteral("Can't locate native localization(%1)").arg(language);
        return nullptr;
    }
    s.nativeBundle = std::make_shared<platform::LocalizedTables>(*path);
    s.nativeBundleOpenedAt = nowMs();
    ++s.nativeBundleOpenCount;
    // The increment comes first, so the timer receives the generation just stored and matches only
    // this opening.
    scheduleDrop(++s.nativeBundleGeneration);
    return s.nativeBundle;
}

// A key without a text anywhere shows the key itself; say so once per key.
void reportMissingKey(const QString &key, const QString &table)
{
    static std::mutex mutex;
    static QSet<QString> reported;
    // An empty table name stands for "Localizable", so a key reported for "" and for "Localizable"
    // counts once.
    const QString name = (table.isEmpty() ? QStringLiteral("Localizable") : table) + u'/' + key;
    std::lock_guard lock(mutex);
    if (reported.contains(name))
        return;
    reported.insert(name);
    qCWarning(lcModel).noquote() << QStringLiteral("Localizer: no text for the key \"%1\" in the table %2")
                                        .arg(key, table.isEmpty() ? QStringLiteral("Localizable") : table);
}

} // namespace

QString Localizer::localizedStringForKey(
    const QString &key, const QString &value, const QString &table, const platform::LocalizedTables &bundle)
{
    const QString sentinel = notFoundSentinel();
    const QStringList suffixList = suffixes();
    // Suffixes are tried from the last one backwards with the sentinel as default, so a miss is
    // recognisable: with suffixes {"-a", "-b"} and key "k" the order is "k-b", "k-a", then "k".
    for (auto it = suffixList.crbegin(); it != suffixList.crend(); ++it) {
        const QString candidate = key + *it;
        const QString text = bundle.localizedString(candidate, sentinel, table);
        if (text != sentinel)
            return text;
    }
    // Only the bare key uses the caller's value, so the caller gets its own default when no
    // suffixed or plain text exists.
    return bundle.localizedString(key, value, table);
}

QString Localizer::localizedStringForKey(const QString &key, const QString &table)
{
    const QString sentinel = notFoundSentinel();
    const QString text = localizedStringForKey(key, sentinel, table, platform::Bundle::main().tables());
    if (text != sentinel)
        return text;
    // The shared pointer keeps the fallback tables alive for this lookup even if a timer or
    // cleanNativeBundle drops the cache meanwhile.
    if (std::shared_ptr<platform::LocalizedTables> native = nativeBundle()) {
        const QString fallback = localizedStringForKey(key, sentinel, table, *native);
        if (fallback != sentinel)
            return fallback;
    }
    reportMissingKey(key, table);
    return key;
}

QString Localizer::nonLocalizedStringForKey(const QString &key, const QString &table)
{
    // Only the development-language tables are consulted, with the key as its own default; without
    // them the key comes back unchanged.
    if (std::shared_ptr<platform::LocalizedTables> native = nativeBundle())
        return localizedStringForKey(key, key, table, *native);
    return key;
}

void Localizer::cleanNativeBundle()
{
    LocalizerState &s = state();
    std::lock_guard lock(s.mutex);
    s.nativeBundle.reset();
    ++s.nativeBundleGeneration;
}

QStringList Localizer::suffixes()
{
    LocalizerState &s = state();
    std::lock_guard lock(s.mutex);
    return s.suffixes;
}

void Localizer::setSuffixes(const QStringList &suffixes)
{
    LocalizerState &s = state();
    std::lock_guard lock(s.mutex);
    s.suffixes = suffixes;
}

void Localizer::setClockForTesting(std::function<qint64()> clock)
{
    LocalizerState &s = state();
    std::lock_guard lock(s.mutex);
    s.clock = std::move(clock);
}

int Localizer::nativeBundleOpenCountForTesting()
{
    LocalizerState &s = state();
    std::lock_guard lock(s.mutex);
    return s.nativeBundleOpenCount;
}
