#include "platform/DateStyleFormatter.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(DateStyleFormatter, StylesOfTheLocaleWithoutTime)
{
    // Noon UTC is the same calendar day in every time zone from UTC-11 to UTC+11.
    const QDateTime date(QDate(2026, 3, 7), QTime(12, 0), Qt::UTC);
    struct Case
    {
        DateStyle style;
        const char *locale;
        const char *text;
        const char *stamp;
    };
    const Case cases[] = {
        {DateStyle::none, "en_US", "", ""},
        {DateStyle::shortStyle, "en_US", "3/7/26", "3/7/26"},
        {DateStyle::medium, "en_US", "Mar 7, 2026", "MAR 7, 2026"},
        {DateStyle::longStyle, "en_US", "March 7, 2026", "March 7, 2026"},
        {DateStyle::full, "en_US", "Saturday, March 7, 2026", "Saturday, March 7, 2026"},
        {DateStyle::shortStyle, "de_DE", "07.03.26", "07.03.26"},
        {DateStyle::medium, "de_DE", "07.03.2026", "07.03.2026"},
        {DateStyle::longStyle, "de_DE", "7. März 2026", "7. März 2026"},
        {DateStyle::full, "fr_FR", "samedi 7 mars 2026", "samedi 7 mars 2026"},
    };
    for (const Case &c : cases) {
        const QString locale = QString::fromLatin1(c.locale);
        EXPECT_EQ(DateStyleFormatter::format(date, c.style, locale), QString::fromUtf8(c.text)) << c.locale;
        EXPECT_EQ(DateStyleFormatter::dateStampText(date, c.style, locale), QString::fromUtf8(c.stamp))
            << c.locale;
    }
    EXPECT_TRUE(DateStyleFormatter::format(QDateTime(), DateStyle::full, QStringLiteral("en_US")).isEmpty());
}

// A date is read in today's calendar, so it is printed in the same one, also before the Gregorian
// reform of October 1582 (where a calendar that switches to Julian would be ten days off).
TEST(DateStyleFormatter, DaysBeforeTheCalendarReformKeepTheirDate)
{
    const struct
    {
        QDate day;
        const char *text;
    } cases[] = {
        {QDate(1500, 6, 15), "Friday, June 15, 1500"},
        {QDate(1066, 10, 14), "Sunday, October 14, 1066"},
        {QDate(1582, 10, 4), "Monday, October 4, 1582"},
        {QDate(1582, 10, 14), "Thursday, October 14, 1582"},
        {QDate(1582, 10, 15), "Friday, October 15, 1582"},
    };
    for (const auto &c : cases) {
        const QDateTime noon(c.day, QTime(12, 0), Qt::UTC);
        EXPECT_EQ(
            DateStyleFormatter::format(noon, DateStyle::full, QStringLiteral("en_US")).toStdString(), c.text);
    }
}
