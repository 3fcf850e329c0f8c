#pragma once

#include "model/KVValueRange.h"
#include "model/RawEnum.h"

#include <optional>

/// Which dimensions a resize is given by.
enum class KVResizeType : qint64 {
    byWidth = 0,
    byHeight = 1,
    percentage = 2,
    freeSize = 3,
    byMaxSize = 4,
};

template<>
struct IntegerEnumTraits<KVResizeType>
{
    static constexpr qint64 first = 0;
    static constexpr qint64 last = 4;
};

/// The resize setting of a batch: switched on or off as a whole; switching it off forgets the
/// dimensions entered. How the fields become a target size is the resize computation's business.
class KVResizeSettings
{
public:
    /// Keys of the resize section of a preset.
    enum class KVResizeDefaultsKeys {
        type,
        width,
        height,
        percentage,
        dontEnlargeSmallerImages,
    };

    /// What the width and height fields accept, in pixels.
    static constexpr KVValueRange sideRange {1, 9999};
    /// What the percentage field accepts.
    static constexpr KVValueRange percentageRange {1, 1000};

    bool isResizeEnabled() const { return m_isResizeEnabled; }
    /// Switching off resets every other field, every time; switching on changes nothing else.
    void setIsResizeEnabled(bool enabled);

    /// Every field except the enabling flag back to its default.
    void resetToDefaults();
    /// True when the dimensions the resize type needs are present (any value, even 0 or negative).
    bool isCorrect() const;

    KVResizeType resizeType = KVResizeType::byWidth;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> percentage;
    bool dontEnlargeSmallerImages = false;

private:
    bool m_isResizeEnabled = false;
};

template<>
struct StringEnumTraits<KVResizeSettings::KVResizeDefaultsKeys>
{
    static constexpr std::array raw = {"type", "width", "height", "percentage", "dontEnlargeSmallerImages"};
};
