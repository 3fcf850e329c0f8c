#include "platform/Exiv2Runtime.h"

#include "platform/Exiv2Headers.h"

#include <mutex>

namespace platform::exiv2Runtime {

namespace {

std::recursive_mutex &xmpToolkitMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// The XMP toolkit is not thread-safe; exiv2 takes this lock around the uses it guards itself.
void lockXmpToolkitFor(void *data, bool lock)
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
        Exiv2::XmpParser::initialize(lockXmpToolkitFor, &xmpToolkitMutex());
        // The namespace that names a JPEG's extended XMP, unknown to exiv2 until a packet declares it.
        Exiv2::XmpProperties::registerNs("http://ns.adobe.com/xmp/note/", "xmpNote");
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true);
#endif
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
    });
}

std::unique_lock<std::recursive_mutex> lockXmpToolkit()
{
    return std::unique_lock(xmpToolkitMutex());
}

} // namespace platform::exiv2Runtime
