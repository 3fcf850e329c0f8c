/*
 * Maps each accepted input type to its type identifier string, by position.
 */
#pragma once

#include "model/RawEnum.h"

/// The accepted input types, by type identifier.
enum class KVFileUTI {
    jpeg,
    png,
    gif,
    tiff,
    bmp,
    heic,
};

template<>
struct StringEnumTraits<KVFileUTI>
{
    // Entries follow the enum's order, one per case.
    static constexpr std::array raw = {
        "public.jpeg",
        "public.png",
        "com.compuserve.gif",
        "public.tiff",
        "com.microsoft.bmp",
        "public.heic",
    };
};
