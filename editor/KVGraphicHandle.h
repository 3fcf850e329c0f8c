#pragma once

#include "model/RawEnum.h"

/// The handles of a selected graphic in the preview.
enum class KVGraphicHandle {
    upperLeft,
    upperRight,
    lowerLeft,
    lowerRight,
    none,
};

template<>
struct StringEnumTraits<KVGraphicHandle>
{
    static constexpr std::array raw = {"upperLeft", "upperRight", "lowerLeft", "lowerRight", "none"};
};
