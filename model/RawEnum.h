#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <type_traits>

/// Raw values of the enumerations whose values are stored or sent as strings or integers.
///
/// A string enumeration specialises StringEnumTraits with its raw strings in case order; an
/// integer enumeration specialises IntegerEnumTraits with its first and last raw values (cases are
/// contiguous). Construction from a raw value is exact: an unknown string (case-sensitive) or an
/// integer outside the range gives none, never a default case.
template<typename E>
struct StringEnumTraits;

template<typename E>
struct IntegerEnumTraits;

template<typename E>
concept StringEnum = std::is_enum_v<E> && requires
{
    StringEnumTraits<E>::raw;
};

template<typename E>
concept IntegerEnum = std::is_enum_v<E> && requires
{
    IntegerEnumTraits<E>::first;
    IntegerEnumTraits<E>::last;
};

template<StringEnum E>
QString rawValue(E value)
{
    return QString::fromUtf8(StringEnumTraits<E>::raw[static_cast<std::size_t>(value)]);
}

template<StringEnum E>
std::optional<E> fromRawValue(QStringView raw)
{
    const auto &table = StringEnumTraits<E>::raw;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (raw == QLatin1StringView(table[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

/// Every case of a string enumeration, in order.
template<StringEnum E>
constexpr auto allCases()
{
    std::array<E, StringEnumTraits<E>::raw.size()> cases {};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

template<IntegerEnum E>
constexpr qint64 rawValue(E value)
{
    return static_cast<qint64>(value);
}

template<IntegerEnum E>
constexpr std::optional<E> fromRawValue(qint64 raw)
{
    if (raw < IntegerEnumTraits<E>::first || raw > IntegerEnumTraits<E>::last)
        return std::nullopt;
    return static_cast<E>(raw);
}
