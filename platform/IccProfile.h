#pragma once

#include <vips/vips8>

#include <QByteArray>

namespace platform {

/// The colour profile embedded in `image`, byte for byte; empty when it has none. Never throws.
inline QByteArray iccProfileOf(const vips::VImage &image)
{
    if (vips_image_get_typeof(image.get_image(), VIPS_META_ICC_NAME) == 0)
        return QByteArray();
    const void *data = nullptr;
    size_t length = 0;
    if (vips_image_get_blob(image.get_image(), VIPS_META_ICC_NAME, &data, &length) != 0)
        return QByteArray();
    return QByteArray(static_cast<const char *>(data), qsizetype(length));
}

} // namespace platform
