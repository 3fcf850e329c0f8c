#pragma once

#include <QString>

namespace platform {

/// The file types an image destination writes, numbered as stored settings and callers expect.
enum class BitmapFileType : qint64 {
    TIFF = 0,
    BMP = 1,
    GIF = 2,
    JPEG = 3,
    PNG = 4,
};

/// The type identifier a destination of this type writes ("public.tiff", ...).
inline QString typeIdentifier(BitmapFileType type)
{
    switch (type) {
    case BitmapFileType::TIFF:
        return QStringLiteral("public.tiff");
    case BitmapFileType::BMP:
        return QStringLiteral("com.microsoft.bmp");
    case BitmapFileType::GIF:
        return QStringLiteral("com.compuserve.gif");
    case BitmapFileType::PNG:
        return QStringLiteral("public.png");
    case BitmapFileType::JPEG:
        break;
    }
    return QStringLiteral("public.jpeg");
}

} // namespace platform
