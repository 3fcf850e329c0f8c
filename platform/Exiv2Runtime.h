#pragma once

namespace platform::exiv2Runtime {

/// Prepares exiv2 once per process for use from several threads at once: the XMP toolkit is
/// initialised up front with a lock that serialises its use (neither its lazy start nor its
/// parsing is thread-safe), reading of HEIF-family files is
/// switched on, and exiv2's own console messages are limited to errors. Call it before any exiv2 use.
void ensureStarted();

} // namespace platform::exiv2Runtime
