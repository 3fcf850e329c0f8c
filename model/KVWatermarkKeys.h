/*
 * Declares the watermark kinds and the keys of a watermark's stored dictionary, with traits that
 * give each its stored form: a kind by its integer, a key by the string at its own position in
 * raw. The raw array has to follow the enum's order, so a new key goes at the same position in
 * both.
 */
#pragma once

#include "model/RawEnum.h"

/// The kinds of watermark, stored as integers.
enum class KVWatermarkType : qint64 {
    text = 0,
    image = 1,
    datestamp = 2,
    script = 3,
};

template<>
struct IntegerEnumTraits<KVWatermarkType>
{
    // Adding a kind means raising last together with the dictionary reader's upper bound of 3.
    static constexpr qint64 first = 0;
    static constexpr qint64 last = 3;
};

/// Keys of a stored watermark dictionary.
enum class KVWatermarkDefaultsKeys {
    type,
    opacity,
    originX,
    originY,
    rotationAngle,
    adjustsSizeProportionally,
    isProportionalToWidth,
    sizeProportion,
    text,
    postScriptFontName,
    fontSize,
    textColor,
    isUnderline,
    dateStyle,
    imagePath,
    imageWidth,
    imageHeight,
    imageData,
    constrainsImageProportions,
};

template<>
struct StringEnumTraits<KVWatermarkDefaultsKeys>
{
    static constexpr std::array raw = {
        "type",
        "opacity",
        "originX",
        "originY",
        "rotationAngle",
        "adjustsSizeProportionally",
        "isProportionalToWidth",
        "sizeProportion",
        "text",
        "postScriptFontName",
        "fontSize",
        "textColor",
        "isUnderline",
        "dateStyle",
        "imagePath",
        "imageWidth",
        "imageHeight",
        "imageData",
        "constrainsImageProportions",
    };
};
