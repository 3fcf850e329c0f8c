#pragma once

#include <vips/vips8>

#include <QByteArray>

#include <vector>

namespace fixtures {

/// An ICC profile of the Display P3 colour space (the primaries of wide-gamut phone cameras, D65
/// white, the sRGB tone curve), made with lcms2.
QByteArray displayP3Profile();

/// The sRGB profile libvips converts with.
QByteArray srgbProfile();

/// A copy of `image` that carries `profile` as its colour profile.
vips::VImage withProfile(const vips::VImage &image, const QByteArray &profile);

/// The 8-bit RGB colour `rgb` of the colour space of the profile `from` in that of `to`
/// (relative colorimetric), as lcms2 converts it.
std::vector<double> convertedColour(
    const std::vector<double> &rgb, const QByteArray &from, const QByteArray &to);

} // namespace fixtures
