#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <mutex>

namespace platform {

/// The per-user store of small settings: a registration domain held in memory, under a domain of
/// the user's own values kept as an XML property list.
///
/// Reads look in the user's values first, then in the registered ones. Every write is saved at
/// once, atomically. All members are safe to call from several threads. A file that cannot be
/// read is copied aside (never written over) and the store starts empty, with a diagnostic line.
class UserDefaults
{
public:
    /// The store of the application: "Korvane.plist" in StandardPaths::preferencesFolder(),
    /// opened on first use. Without a home folder it keeps its values in memory only.
    static UserDefaults &standard();

    /// A store kept in the given file (its folder is created on the first write); an empty
    /// path keeps the values in memory only.
    explicit UserDefaults(const QString &filePath);
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    QString filePath() const { return m_filePath; }

    /// Adds the values to the registration domain (in memory, never saved).
    void registerDefaults(const QVariantMap &defaults);

    /// The user's value, else the registered one, else an invalid QVariant.
    QVariant object(const QString &key) const;
    /// True when the user's own domain holds a value for the key.
    bool hasUserValue(const QString &key) const;

    /// False when absent; a boolean, an integer (non-zero is true) or the strings "true"/"yes"/"1"
    /// (any case) otherwise.
    bool boolForKey(const QString &key) const;
    /// 0 when absent or not a whole number.
    qint64 integerForKey(const QString &key) const;
    /// 0 when absent or not a finite number.
    double doubleForKey(const QString &key) const;
    /// A null string when absent or not a string.
    QString stringForKey(const QString &key) const;

    /// Stores a property-list value (an invalid QVariant removes the key). Returns false when the
    /// value cannot be stored or the file cannot be written; the value then stays in memory.
    bool setObject(const QString &key, const QVariant &value);
    bool setBool(const QString &key, bool value) { return setObject(key, value); }
    bool setInteger(const QString &key, qint64 value) { return setObject(key, value); }
    bool setDouble(const QString &key, double value) { return setObject(key, value); }
    bool setString(const QString &key, const QString &value) { return setObject(key, value); }
    bool removeObject(const QString &key) { return setObject(key, QVariant()); }

    /// Writes the user's values to the file now; true when they are on disk.
    bool synchronize();

private:
    void loadLocked();
    bool saveLocked();

    mutable std::mutex m_mutex;
    QString m_filePath;
    QVariantMap m_registered;
    QVariantMap m_values;
};

} // namespace platform
