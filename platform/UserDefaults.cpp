/*
 * Keeps the user's settings in a map that is loaded once, at construction, from a property-list
 * file and rewritten whole on each change. Reads fall back from the user's map to the registered
 * map, and the registered map is never saved. Every public member takes `m_mutex`; `loadLocked`
 * and `saveLocked` expect the caller to hold it already. When the file is unreadable, or its root
 * is not a dictionary, it is copied aside and the store starts empty. If that copy fails, the path
 * is cleared, so the store lives in memory only and the file is left untouched.
 */
#include "platform/UserDefaults.h"

#include "platform/Files.h"
#include "platform/PlatformLog.h"
#include "platform/PropertyList.h"
#include "platform/StandardPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cmath>

namespace platform {

UserDefaults &UserDefaults::standard()
{
    // The lambda is invoked at once, so the path is worked out a single time. Without a
    // preferences folder the path is empty, and the store keeps its values in memory only.
    static UserDefaults defaults([] {
        const std::optional<QString> folder = StandardPaths::preferencesFolder();
        return folder ? *folder + QStringLiteral("/Korvane.plist") : QString();
    }());
    return defaults;
}

UserDefaults::UserDefaults(const QString &filePath)
    : m_filePath(filePath)
{
    // The lock is taken here only because `loadLocked` requires the caller to hold it.
    std::lock_guard lock(m_mutex);
    loadLocked();
}

void UserDefaults::loadLocked()
{
    // A missing file is not an error: the store starts empty and the first write creates the file.
    if (m_filePath.isEmpty() || !QFileInfo::exists(m_filePath))
        return;
    QString error;
    const std::optional<QVariant> root = PropertyList::readFile(m_filePath, &error);
    if (root) {
        if (std::optional<QVariantMap> map = plist::dictionary(*root)) {
            m_values = *map;
            return;
        }
        // Reached when the file parses but its root is something else, such as an array. It then
        // falls through to the same copy-aside path as a file that cannot be parsed.
        error = QStringLiteral("its root is not a dictionary");
    }
    // Keep the unreadable file for the user; the store starts empty and later writes go to a
    // new file.
    const std::optional<QString> aside = Files::copyAside(m_filePath);
    qCWarning(lcPlatform).noquote() << QStringLiteral("User defaults: %1 cannot be read (%2); %3")
                                           .arg(m_filePath, error,
                                               aside ? QStringLiteral("kept as %1").arg(*aside)
                                                     : QStringLiteral("it could not be copied aside"));
    // With the path cleared, `saveLocked` returns true without writing, so the rest of the run
    // works in memory.
    if (!aside)
        m_filePath.clear(); // never write over a file we could not preserve
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::object(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_values.constFind(key); it != m_values.cend())
        return *it;
    return m_registered.value(key);
}

bool UserDefaults::hasUserValue(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = object(key);
    // The types are tried in order: a boolean, then an integer, then a real, then a string. A
    // string is trimmed and lowercased, so " YES " gives true, while "on" or "2" gives false.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (std::optional<qint64> number = plist::integer(value))
        return *number != 0;
    if (std::optional<double> number = plist::real(value))
        return *number != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == u"true" || text == u"yes" || text == u"1";
    }
    return false;
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return plist::integer(object(key)).value_or(0);
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return plist::real(object(key)).value_or(0.0);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    return plist::string(object(key)).value_or(QString());
}

bool UserDefaults::setObject(const QString &key, const QVariant &value)
{
    // The XML form is built only to check that the value can be stored. This happens before the
    // lock and before the map changes, so a value that cannot be stored leaves both the map and
    // the file as they were. An invalid QVariant skips the check and means removal.
    if (value.isValid() && !PropertyList::toXml(value)) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("User defaults: the value for \"%1\" cannot be stored").arg(key);
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
    // The whole map is written, not just this key. If the write fails, the change stays in memory,
    // and the next `setObject` or `synchronize` writes it again.
    return saveLocked();
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    return saveLocked();
}

bool UserDefaults::saveLocked()
{
    if (m_filePath.isEmpty())
        return true; // an in-memory store
    // Creates the folder before the first write if it is missing. Whether the file can then be
    // written is what `writeFile` reports.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QString error;
    if (!PropertyList::writeFile(m_values, m_filePath, &error)) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("User defaults: %1 cannot be written (%2)").arg(m_filePath, error);
        return false;
    }
    return true;
}

} // namespace platform
