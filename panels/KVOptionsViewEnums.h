#pragma once

#include "model/RawEnum.h"

/// Tags of the items of the metadata pop-up menu; tags 0 to 2 stand for the option bit 1 << tag.
enum class KVMetadataMenuItemTag : qint64 {
    gpsData = 0,
    cameraData = 1,
    copyright = 2,
    all = 3,
    none = 4,
};

template<>
struct IntegerEnumTraits<KVMetadataMenuItemTag>
{
    static constexpr qint64 first = 0;
    static constexpr qint64 last = 4;
};

/// How an options-table cell is drawn within its group.
enum class KVTableCellViewDrawingStyle {
    single,
    topInGroup,
    middleInGroup,
    bottomInGroup,
};

/// Identifiers of the option cell views of the sidebar.
enum class KVOptionsViewIdentifier {
    imageWatermark,
    textWatermark,
    scriptOrDatestampWatermark,
    resize,
    optimize,
    format,
    exif,
    rename,
};

template<>
struct StringEnumTraits<KVOptionsViewIdentifier>
{
    static constexpr std::array raw = {
        "imageWatermark",
        "textWatermark",
        "scriptOrDatestampWatermark",
        "resize",
        "optimize",
        "format",
        "exif",
        "rename",
    };
};
