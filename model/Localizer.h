#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class LocalizedTables;
}

/// The one place where user-visible texts are looked up by key.
///
/// A lookup tries the configured key suffixes first (the last one first), then the key itself, in
/// the user's language; a key missing there falls back to the development language ("en"), and a
/// key missing everywhere gives the key itself. The development-language tables are opened on
/// demand and dropped 5 seconds after they were opened. All operations are static.
class Localizer
{
public:
    /// The sentinel that tells a missing key from a translated one.
    static QString notFoundSentinel() { return QStringLiteral("__NOT_FOUND__"); }

    static QString localizedStringForKey(const QString &key, const QString &table = QString());
    static QString nonLocalizedStringForKey(const QString &key, const QString &table = QString());
    /// One lookup in one set of tables with the suffix rule; a null `value` means "the key".
    static QString localizedStringForKey(const QString &key, const QString &value, const QString &table,
        const platform::LocalizedTables &bundle);

    static QString okButtonTitle() { return localizedStringForKey(QStringLiteral("button-ok")); }
    static QString cancelButtonTitle() { return localizedStringForKey(QStringLiteral("button-cancel")); }
    static QString yesButtonTitle() { return localizedStringForKey(QStringLiteral("button-yes")); }
    static QString noButtonTitle() { return localizedStringForKey(QStringLiteral("button-no")); }
    static QString dontShowAgainButtonTitle()
    {
        return localizedStringForKey(QStringLiteral("button-dont-show"));
    }
    static QString dontAskAgainButtonTitle()
    {
        return localizedStringForKey(QStringLiteral("button-dont-ask"));
    }

    /// Drops the cached development-language tables.
    static void cleanNativeBundle();

    static QStringList suffixes();
    static void setSuffixes(const QStringList &suffixes);

    /// For tests: the clock (milliseconds) the 5-second drop is measured with, and how often the
    /// development-language tables were opened.
    static void setClockForTesting(std::function<qint64()> clock);
    static int nativeBundleOpenCountForTesting();
};

/// The user-visible text of a localisation key (in `table`, or the main one): the shortcut every
/// screen uses for its labels, alerts and menus.
inline QString text(const char *key, const QString &table = QString())
{
    return Localizer::localizedStringForKey(QString::fromUtf8(key), table);
}
