#pragma once

#include "model/RawEnum.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

namespace testsupport {

// Every case's raw string, in case order, must be exactly the table below; each raw string builds
// its case back, and nothing else builds anything.
template<StringEnum E>
inline void expectRawStrings(const std::vector<const char *> &expected)
{
    const auto cases = allCases<E>();
    ASSERT_EQ(cases.size(), expected.size());
    std::unordered_set<E> seen;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString raw = QString::fromUtf8(expected[i]);
        EXPECT_EQ(rawValue(cases[i]), raw);
        EXPECT_EQ(fromRawValue<E>(raw), cases[i]);
        EXPECT_EQ(fromRawValue<E>(raw.toUpper() == raw ? raw.toLower() : raw.toUpper()), std::nullopt)
            << expected[i];
        EXPECT_EQ(fromRawValue<E>(raw + u' '), std::nullopt);
        seen.insert(cases[i]);
    }
    EXPECT_EQ(seen.size(), cases.size());
    EXPECT_EQ(fromRawValue<E>(u""), std::nullopt);
}

template<IntegerEnum E>
inline void expectRawIntegers(qint64 first, qint64 last)
{
    for (qint64 raw = first; raw <= last; ++raw) {
        const std::optional<E> value = fromRawValue<E>(raw);
        ASSERT_TRUE(value) << raw;
        EXPECT_EQ(rawValue(*value), raw);
    }
    EXPECT_EQ(fromRawValue<E>(first - 1), std::nullopt);
    EXPECT_EQ(fromRawValue<E>(last + 1), std::nullopt);
}

} // namespace testsupport
