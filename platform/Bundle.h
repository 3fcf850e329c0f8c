#pragma once

#include "platform/StringTable.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {

/// The application's resources and identity: string tables, images and animations compiled in
/// as Qt resources, the information values (name, versions), and the folder of the executable,
/// beside which auxiliary programs are installed.
///
/// String tables live in "<root>/l10n/<language>.lproj/<table>.strings"; the language used is the
/// first of the user's preferred languages that has a folder, else the development language.
class Bundle
{
public:
    /// The application's bundle (resources under ":/", languages from the system locale).
    static Bundle &main();
    /// Replaces what main() returns; for tests. Pass null to restore the application's bundle.
    static void setMainForTesting(std::shared_ptr<Bundle> bundle);

    /// A bundle whose resources lie below `resourceRoot` (a Qt resource path or a folder).
    /// Empty `preferredLanguages` means the system's.
    explicit Bundle(const QString &resourceRoot, const QStringList &preferredLanguages = {},
        const QVariantMap &info = {});

    QString resourceRoot() const { return m_root; }
    QString developmentLocalization() const { return QStringLiteral("en"); }
    /// The languages that have a string-table folder.
    QStringList localizations() const;
    /// The language whose tables lookups use.
    QString preferredLocalization() const;

    /// The path of "<name>.<type>" among the string-table folders (type "lproj": a language's
    /// folder), or below the resource root for other types; none when it does not exist.
    std::optional<QString> pathForResource(const QString &name, const QString &type) const;

    /// "CFBundleName", "CFBundleShortVersionString", "CFBundleVersion", ...
    QVariant objectForInfoDictionaryKey(const QString &key) const;

    /// The preferred language's string tables.
    const LocalizedTables &tables() const { return *m_tables; }
    /// Lookup in those tables, with LocalizedTables' rules.
    QString localizedString(const QString &key, const QString &value, const QString &table) const
    {
        return m_tables->localizedString(key, value, table);
    }

    /// The folder of the running executable, and an auxiliary program in it.
    static QString executableFolder();
    static QString pathForAuxiliaryExecutable(const QString &name);

private:
    QString m_root;
    QStringList m_preferredLanguages;
    QVariantMap m_info;
    QString m_language;
    std::unique_ptr<LocalizedTables> m_tables;
};

} // namespace platform
