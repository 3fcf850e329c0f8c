#pragma once

#include <vips/vips8>

/// Generated images for the benchmarks.
namespace benchimages {

/// A photo-like 8-bit sRGB image, computed as it is read: smooth colour gradients with fine noise
/// (new noise on every call), so that encoders have real work.
inline vips::VImage photoPipeline(int width, int height)
{
    const vips::VImage xyz = vips::VImage::xyz(width, height);
    const vips::VImage x = xyz.extract_band(0).linear(255.0 / width, 0);
    const vips::VImage y = xyz.extract_band(1).linear(255.0 / height, 0);
    const vips::VImage noise =
        vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 6.0)->set("mean", 0.0));
    return vips::VImage::bandjoin({x + noise, y + noise, (x + y) / 2 - noise})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

/// The same held in memory.
inline vips::VImage photo(int width, int height)
{
    return photoPipeline(width, height).copy_memory();
}

} // namespace benchimages
