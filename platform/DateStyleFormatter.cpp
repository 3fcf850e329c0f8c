#include "platform/DateStyleFormatter.h"

#include <QLocale>

#include <unicode/datefmt.h>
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
