/*
 * Starts libvips and then exiv2 through their runtime wrappers, in that order, once at program
 * start.
 */
#include "platform/ImageLibraries.h"

#include "platform/Exiv2Runtime.h"
#include "platform/VipsRuntime.h"

namespace platform::imageLibraries {

void startOnMainThread()
{
    vipsRuntime::ensureStarted();
    exiv2Runtime::ensureStarted();
}

} // namespace platform::imageLibraries
