/*
 * Locates the application's resources and picks the language its string tables come from. main()
 * hands out one bundle rooted at the Qt resource prefix ":", built on first use, unless a test has
 * put its own in place; one mutex guards both. The constructor lists the ".lproj" folders below
 * "<root>/l10n", matches the preferred languages against them, and opens the chosen language's
 * tables once, so every later lookup goes through those tables. pathForResource checks that the
 * path exists, but auxiliary program paths are only composed.
 */
#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <mutex>

namespace platform {

namespace {

// Guards testBundle and the first construction of the application's bundle in main().
std::mutex mainMutex;
std::shared_ptr<Bundle> testBundle;

QVariantMap applicationInfo()
{
    return {
        {QStringLiteral("CFBundleName"), QStringLiteral("Korvane")},
        {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Korvane")},
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.zendral.korvane")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(KORVANE_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(KORVANE_BUILD)},
        {QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("en")},
    };
}

} // namespace

Bundle &Bundle::main()
{
    std::lock_guard lock(mainMutex);
    if (testBundle)
        return *testBundle;
    // Built on the first call made while no test bundle is set; empty preferred languages mean the
    // system's UI languages.
    static Bundle application(QStringLiteral(":"), {}, applicationInfo());
    return application;
}

void Bundle::setMainForTesting(std::shared_ptr<Bundle> bundle)
{
    std::lock_guard lock(mainMutex);
    testBundle = std::move(bundle);
}

Bundle::Bundle(const QString &resourceRoot, const QStringList &preferredLanguages, const QVariantMap &info)
    : m_root(resourceRoot)
    , m_preferredLanguages(
          preferredLanguages.isEmpty() ? QLocale::system().uiLanguages() : preferredLanguages)
    , m_info(info)
{
    // The first preferred language wins, exact name before bare language: with "de-DE" and folders
    // {"de", "en"}, "de_DE" is not found but "de" is. With no match the tables stay "en".
    const QStringList available = localizations();
    m_language = developmentLocalization();
    for (const QString &wanted : m_preferredLanguages) {
        // "de-DE" may be served by "de_DE" or by "de".
        QString name = wanted;
        name.replace(u'-', u'_');
        if (available.contains(name)) {
            m_language = name;
            break;
        }
        const QString language = name.section(u'_', 0, 0);
        if (available.contains(language)) {
            m_language = language;
            break;
        }
    }
    m_tables = std::make_unique<LocalizedTables>(
        m_root + QStringLiteral("/l10n/") + m_language + QStringLiteral(".lproj"));
}

QStringList Bundle::localizations() const
{
    QStringList names;
    const QDir folder(m_root + QStringLiteral("/l10n"));
    // chopped(6) removes ".lproj", so "fr.lproj" gives "fr".
    for (const QString &entry : folder.entryList({QStringLiteral("*.lproj")}, QDir::Dirs))
        names.append(entry.chopped(6));
    return names;
}

QString Bundle::preferredLocalization() const
{
    return m_language;
}

std::optional<QString> Bundle::pathForResource(const QString &name, const QString &type) const
{
    const QString file = type.isEmpty() ? name : name + u'.' + type;
    // Type "lproj" resolves into the l10n folder, so ("de", "lproj") gives "<root>/l10n/de.lproj".
    const QString path = type == u"lproj" ? m_root + QStringLiteral("/l10n/") + file : m_root + u'/' + file;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString &key) const
{
    return m_info.value(key);
}

QString Bundle::executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object, the link to the running executable is resolved and its last
    // path component dropped, leaving the folder.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

QString Bundle::pathForAuxiliaryExecutable(const QString &name)
{
    return executableFolder() + u'/' + name;
}

} // namespace platform
