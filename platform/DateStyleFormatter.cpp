#include "platform/DateStyleFormatter.h"

#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace platform::DateStyleFormatter {

namespace {

icu::DateFormat::EStyle icuStyle(DateStyle style)
{
    switch (style) {
    case DateStyle::shortStyle:
        return icu::DateFormat::kShort;
    case DateStyle::medium:
        return icu::DateFormat::kMedium;
    case DateStyle::longStyle:
        return icu::DateFormat::kLong;
    case DateStyle::full:
        return icu::DateFormat::kFull;
    case DateStyle::none:
        break;
    }
    return icu::DateFormat::kNone;
}

icu::Locale icuLocale(const QString &localeName)
{
    const QString name = localeName.isEmpty() ? QLocale::system().name() : localeName;
    return icu::Locale::createCanonical(name.toUtf8().constData());
}

// Dates are read in the proleptic Gregorian calendar (a photo dated 1500:06:15 means that day as
// counted today). ICU's Gregorian calendar switches to the Julian one before 15 October 1582, which
// would print such a date ten days off; moving the switch to the start of time keeps one calendar
// throughout. Calendars that are not Gregorian (the Japanese or Buddhist ones derive from it and
// are moved too) are left as the locale has them.
void useProlepticGregorian(icu::DateFormat &formatter)
{
    const auto *gregorian = dynamic_cast<const icu::GregorianCalendar *>(formatter.getCalendar());
    if (!gregorian)
        return;
    std::unique_ptr<icu::GregorianCalendar> proleptic(gregorian->clone());
    UErrorCode status = U_ZERO_ERROR;
    proleptic->setGregorianChange(U_DATE_MIN, status);
    if (U_SUCCESS(status))
        formatter.adoptCalendar(proleptic.release());
}

QString toQString(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString format(const QDateTime &date, DateStyle style, const QString &localeName)
{
    if (style == DateStyle::none || !date.isValid())
        return QString();
    const icu::Locale locale = icuLocale(localeName);
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateInstance(icuStyle(style), locale));
    if (!formatter)
        return QString();
    useProlepticGregorian(*formatter);
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(date.toMSecsSinceEpoch()), text);
    return toQString(text);
}

QString dateStampText(const QDateTime &date, DateStyle style, const QString &localeName)
{
    const QString text = format(date, style, localeName);
    if (style != DateStyle::medium)
        return text;
    const QString name = localeName.isEmpty() ? QLocale::system().name() : localeName;
    return QLocale(name).toUpper(text);
}

} // namespace platform::DateStyleFormatter
