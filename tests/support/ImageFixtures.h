#pragma once

#include "platform/Image.h"

#include <vips/vips8>

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

/// Small images made by the tests themselves, written with libvips, Qt and exiv2.
namespace fixtures {

/// An image of `width` × `height` whose every pixel has the values `pixel` (one per band), in
/// `format`, tagged with `interpretation`.
vips::VImage uniform(int width, int height, const std::vector<double> &pixel,
    VipsBandFormat format = VIPS_FORMAT_UCHAR, VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB);

/// A one-band image in which every pixel differs: value 10 × (y + 1) + x.
vips::VImage numbered(int width, int height);

/// Writes `image` to `path`; `options` as libvips takes them after the name ("[Q=90]").
/// Returns `path`.
QString write(const vips::VImage &image, const QString &path, const char *options = "");

/// Sets EXIF entries of an existing image file with exiv2: text entries by key, and the
/// orientation tag when `orientation` is above 0.
void writeExif(const QString &path, std::initializer_list<std::pair<const char *, const char *>> entries,
    int orientation = 0);

/// The values of pixel (x, y), one per band.
std::vector<double> pixel(const platform::Image &image, int x, int y);

/// Every sample of the image, row by row, as doubles.
std::vector<double> samples(const platform::Image &image);

} // namespace fixtures
