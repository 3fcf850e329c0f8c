#pragma once

#include "platform/BitmapFileType.h"

#include <array>

namespace testsupport {

/// Every type an image destination writes.
inline constexpr std::array<platform::BitmapFileType, 5> allBitmapFileTypes = {platform::BitmapFileType::JPEG,
    platform::BitmapFileType::PNG, platform::BitmapFileType::TIFF, platform::BitmapFileType::GIF,
    platform::BitmapFileType::BMP};

/// A file extension for the type, for naming outputs in tests.
inline const char *extensionOf(platform::BitmapFileType type)
{
    switch (type) {
    case platform::BitmapFileType::JPEG:
        return "jpg";
    case platform::BitmapFileType::PNG:
        return "png";
    case platform::BitmapFileType::TIFF:
        return "tiff";
    case platform::BitmapFileType::GIF:
        return "gif";
    case platform::BitmapFileType::BMP:
        return "bmp";
    }
    return "";
}

} // namespace testsupport
