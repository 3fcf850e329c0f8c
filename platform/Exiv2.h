#pragma once

// exiv2 0.27 declares its owning pointers as std::auto_ptr; files that use exiv2 include it
// through this header, which keeps those deprecation warnings out of the build output.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace platform::exiv2Runtime {

/// Prepares exiv2 once per process, from any thread: XMP parsing serialised by a lock (the XMP
/// toolkit is not thread-safe), HEIF/AVIF metadata enabled, warnings kept out of the log.
void ensureStarted();

} // namespace platform::exiv2Runtime
