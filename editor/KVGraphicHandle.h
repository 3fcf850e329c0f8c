#pragma once

#include "model/RawEnum.h"

/// A corner of a graphic on the canvas, whose y axis grows downwards: "upper" is the smaller y.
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

inline bool isCorner(KVGraphicHandle handle)
{
    return handle != KVGraphicHandle::none;
}
