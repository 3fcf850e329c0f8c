#pragma once

#include "model/RawEnum.h"

/// The optimise setting of a batch: whether the optimiser runs on JPEG and PNG output, and how hard.
class KVOptimizeSettings
{
public:
    /// Keys of the optimise section of a preset.
    enum class KVOptimizeDefaultsKeys {
        level,
    };

    /// Strength of the optimisation, stored as 1 to 5.
    enum class KVOptimizationLevel : qint64 {
        first = 1,
        second = 2,
        third = 3,
        fourth = 4,
        fifth = 5,
    };

    bool isOptimizeEnabled() const { return m_isOptimizeEnabled; }
    /// Switching off sets the level back to `third`, every time.
    void setIsOptimizeEnabled(bool enabled);

    KVOptimizationLevel optimizeLevel = KVOptimizationLevel::third;

private:
    bool m_isOptimizeEnabled = false;
};

template<>
struct StringEnumTraits<KVOptimizeSettings::KVOptimizeDefaultsKeys>
{
    static constexpr std::array raw = {"level"};
};

template<>
struct IntegerEnumTraits<KVOptimizeSettings::KVOptimizationLevel>
{
    static constexpr qint64 first = 1;
    static constexpr qint64 last = 5;
};
