#pragma once

#include "platform/TemporaryOutputFile.h"

#include <vips/vips8>

#include <cstdio>

/// The ways the libraries that encode images write into a `TemporaryOutputFile`: every byte goes
/// through its `write`, so the file can tell when a write found the disk full, whichever library
/// wrote it. The file must outlive what is made from it; each of these leaves it open.
namespace platform::outputFileStreams {

/// A stdio stream, for encoders that write to a `FILE` (libjpeg's destination); null on failure.
std::FILE *openStdio(TemporaryOutputFile &file);

/// A libvips target, for the libvips savers; it also seeks and reads back (as TIFF needs).
vips::VTarget vipsTarget(TemporaryOutputFile &file);

} // namespace platform::outputFileStreams
