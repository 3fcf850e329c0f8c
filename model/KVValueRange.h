#pragma once

#include <QtGlobal>

#include <algorithm>

/// The numbers a setting's field accepts, both ends included. The panels' formatters take their
/// bounds from here, and a preset's numbers are brought into them when it is read, so that what a
/// field shows is what a batch uses.
struct KVValueRange
{
    qint64 minimum;
    qint64 maximum;

    constexpr qint64 clamped(qint64 value) const { return std::clamp(value, minimum, maximum); }
    /// The nearest value within the range; a fraction inside it stays as it is.
    constexpr double clamped(double value) const
    {
        return std::clamp(value, double(minimum), double(maximum));
    }
};
