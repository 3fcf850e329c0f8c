/*
 * Initialises exiv2 once per process: a process-lifetime recursive lock serialises its XMP parser,
 * BMFF reading is enabled, and log output is limited to errors.
 */
#include "platform/Exiv2.h"

#include <mutex>

namespace platform::exiv2Runtime {

namespace {

void lockXmpToolkit(void *data, bool lock)
{
    auto *mutex = static_cast<std::recursive_mutex *>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

void ensureStarted()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static std::recursive_mutex xmpMutex;
        Exiv2::XmpParser::initialize(lockXmpToolkit, &xmpMutex);
        Exiv2::enableBMFF(true);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
    });
}

} // namespace platform::exiv2Runtime
