#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace platform {

/// One table of localised texts: key → text, read from a ".strings" file of lines
/// `"key" = "text";` with C-style comments and the escapes \" \\ \n \t \r and \Uxxxx.
class StringTable
{
public:
    /// Parses the text of a table; none, with a reason, when it is malformed.
    static std::optional<StringTable> parse(const QString &text, QString *error = nullptr);
    /// Reads a table from a file or a Qt resource path (UTF-8, or UTF-16 with a byte-order mark).
    static std::optional<StringTable> load(const QString &path, QString *error = nullptr);

    std::optional<QString> value(const QString &key) const;
    const QHash<QString, QString> &entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
};

/// The string tables of one language: a folder of "<table>.strings" files, read on first use.
/// Safe to use from several threads.
class LocalizedTables
{
public:
    explicit LocalizedTables(const QString &folder);

    QString folder() const { return m_folder; }
    /// The text for `key` in `table` (empty: "Localizable"). When the key is missing: `value`,
    /// or the key itself when `value` is null or empty.
    QString localizedString(const QString &key, const QString &value, const QString &table) const;

private:
    const StringTable *tableNamed(const QString &table) const;

    QString m_folder;
    mutable std::mutex m_mutex;
    mutable QHash<QString, std::shared_ptr<StringTable>> m_tables; // null: the table does not exist
};

} // namespace platform
