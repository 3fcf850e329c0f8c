#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

/// The date styles of the user's locale, as the date stamp shows them (no time of day).
enum class DateStyle : int {
    none = 0,
    shortStyle = 1,
    medium = 2,
    longStyle = 3,
    full = 4,
};

/// Formats dates in the localised date styles through ICU, in the given locale (default: the
/// user's) and the local time zone. Safe to use from any thread.
namespace DateStyleFormatter {

/// The date in the style; `none` gives an empty string. `localeName` is an ICU or POSIX locale
/// name such as "de_DE"; empty means the user's locale.
QString format(const QDateTime &date, DateStyle style, const QString &localeName = QString());

/// The date-stamp text: the style, and upper case for the medium style.
QString dateStampText(const QDateTime &date, DateStyle style, const QString &localeName = QString());

} // namespace DateStyleFormatter

} // namespace platform
