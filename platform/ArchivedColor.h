#pragma once

#include "platform/SRGBColor.h"

#include <QByteArray>

#include <optional>

namespace platform {

/// The colour form stored in presets: a colour object archived in the sequential binary
/// "typedstream" format.
///
/// The stream starts with the streamer version, the signature "streamtyped" (little-endian; the
/// big-endian "typedstream" is read too) and the system version. The root value is an object of
/// class NSColor whose contents are a colour-space kind (a char) and its components (floats):
/// 1 and 2 RGB (red, green, blue, alpha), 3 and 4 grey (white, alpha), 5 CMYK (cyan, magenta,
/// yellow, black, alpha), 6 a named colour (catalogue name, colour name, then the colour itself).
/// RGB is taken as sRGB, grey as equal RGB components, and CMYK by the plain conversion
/// r = (1 − c)(1 − k). Other kinds, other classes and malformed bytes give no colour.
namespace ArchivedColor {

/// The archive of an RGB colour (kind 1). decode(encode(c)) == c for components from 0 to 1.
QByteArray encode(const SRGBColor &color);

/// The colour held by an archive, or none. Any bytes are safe to pass: every read is bounded,
/// nesting is limited, and a component that is not finite gives none; finite components are
/// clamped to 0 to 1.
std::optional<SRGBColor> decode(const QByteArray &bytes);

} // namespace ArchivedColor

} // namespace platform
