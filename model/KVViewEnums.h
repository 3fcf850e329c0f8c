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

/// The screens of the main window, passed as the indexes 0, 1 and 2.
enum class KVViewTag {
    editor = 0,
    processing = 1,
    success = 2,
};
