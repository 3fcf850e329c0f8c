#pragma once

#include "model/RawEnum.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

/// Names of the usage-statistics events; each raw value is the case name.
enum class KVNumbrelEvent {
    watermark,
    resize,
    optimize,
    rename,
    convert,
    processFiles,
    createPreset,
    choosePreset,
    metadata,
};

template<>
struct StringEnumTraits<KVNumbrelEvent>
{
    static constexpr std::array raw = {
        "watermark",
        "resize",
        "optimize",
        "rename",
        "convert",
        "processFiles",
        "createPreset",
        "choosePreset",
        "metadata",
    };
};

/// Names of the parameters an event carries; each raw value is the case name.
enum class KVNumbrelEventParameterName {
    count,
    state,
    type,
    format,
    dontEnlarge,
    lockSize,
    watermarkCount,
    gps,
    camera,
    copyright,
    all,
};

template<>
struct StringEnumTraits<KVNumbrelEventParameterName>
{
    static constexpr std::array raw = {
        "count",
        "state",
        "type",
        "format",
        "dontEnlarge",
        "lockSize",
        "watermarkCount",
        "gps",
        "camera",
        "copyright",
        "all",
    };
};

/// Hands an event with its parameters (integers or strings) to the usage statistics.
void sendUsageEvent(
    KVNumbrelEvent event, std::initializer_list<std::pair<KVNumbrelEventParameterName, QVariant>> parameters);
/// Hands an event with a single string value to the usage statistics.
void sendUsageEvent(KVNumbrelEvent event, const QString &value);
