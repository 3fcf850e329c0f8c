/*
 * Resolves the user's home folder and the XDG data, config and state folders, reading the
 * environment afresh on each call, and builds the application's folders and log path beneath them.
 * Every derived path goes through `below`, so a home that cannot be found comes back as none all
 * the way up, never as a relative path.
 */
#include "platform/StandardPaths.h"

#include <QDir>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace platform::StandardPaths {

namespace {

// An XDG variable counts only when it holds an absolute path.
std::optional<QString> xdgFolder(const char *variable, const char *fallbackBelowHome)
{
    // An unset variable and one holding a relative path both fall back to a folder below home; for
    // example, XDG_DATA_HOME=data gives <home>/.local/share.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // Without a usable home there is no fallback either, so the folder is none.
    std::optional<QString> home = homeFolder();
    if (!home)
        return std::nullopt;
    return QDir::cleanPath(*home + u'/' + QString::fromLatin1(fallbackBelowHome));
}

// Joins `name` under `folder` and passes none straight through, so the callers need no check of
// their own.
std::optional<QString> below(const std::optional<QString> &folder, const QString &name)
{
    if (!folder)
        return std::nullopt;
    return *folder + u'/' + name;
}

} // namespace

std::optional<QString> homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    // Falls back to the password database entry of the real user id, but only when that entry
    // gives an absolute path.
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return QDir::cleanPath(QString::fromLocal8Bit(entry->pw_dir));
    return std::nullopt;
}

std::optional<QString> dataHome()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}
std::optional<QString> configHome()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}
std::optional<QString> stateHome()
{
    return xdgFolder("XDG_STATE_HOME", ".local/state");
}

std::optional<QString> applicationSupportFolder()
{
    return below(dataHome(), QStringLiteral("Korvane2"));
}
std::optional<QString> oldApplicationSupportFolder()
{
    return below(dataHome(), QStringLiteral("Korvane"));
}
std::optional<QString> preferencesFolder()
{
    return below(configHome(), QStringLiteral("Korvane"));
}
std::optional<QString> logFilePath()
{
    return below(stateHome(), QStringLiteral("Korvane/Korvane.log"));
}

std::optional<QString> desktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // An empty answer, or a folder that does not exist on disk, falls back to the home folder.
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return desktop;
    return homeFolder();
}

} // namespace platform::StandardPaths
