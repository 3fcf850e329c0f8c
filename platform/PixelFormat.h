#pragma once

#include <QByteArray>

namespace platform {

/// The colour family of an image's samples.
enum class ColorModel {
    rgb,
    grey,
    cmyk,
    lab,
    other,
};

/// How an image's pixels are laid out: what a saver needs to write them without loss.
struct PixelFormat
{
    /// Samples per pixel, the alpha band included.
    int bands = 0;
    /// 8, 16, 32 or 64.
    int bitsPerSample = 0;
    bool isFloat = false;
    /// The last band is a straight (not premultiplied) alpha band.
    bool hasAlpha = false;
    ColorModel colorModel = ColorModel::other;
    /// The embedded ICC profile; empty when there is none.
    QByteArray iccProfile;
};

} // namespace platform
