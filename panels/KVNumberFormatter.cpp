/*
 * Reads digit-only text as a whole number and, against optional bounds, accepts or refuses a
 * field's text; validate maps that check onto QValidator's Acceptable or Invalid.
 */
#include "panels/KVNumberFormatter.h"

#include <limits>

KVNumberFormatter::KVNumberFormatter(QObject *parent)
    : QValidator(parent)
{ }

KVNumberFormatter::KVNumberFormatter(qint64 minimum, qint64 maximum, QObject *parent)
    : QValidator(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{ }

std::optional<qint64> KVNumberFormatter::numberFromString(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        const int digit = unit - u'0';
        // Tests value * 10 + digit <= max without overflowing the test itself. With max
        // 9223372036854775807, value 922337203685477580 takes digit 7 but refuses digit 8.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool KVNumberFormatter::isPartialStringValid(const QString &text) const
{
    if (text.isEmpty())
        return true;
    const std::optional<qint64> value = numberFromString(text);
    // With either bound unset, any non-empty text is refused.
    return value && m_minimum && m_maximum && *m_minimum <= *value && *value <= *m_maximum;
}

QValidator::State KVNumberFormatter::validate(QString &input, int &) const
{
    return isPartialStringValid(input) ? Acceptable : Invalid;
}
