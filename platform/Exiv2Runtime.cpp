#include "platform/Exiv2Runtime.h"

#include "platform/Exiv2Headers.h"

#include <mutex>

namespace platform::exiv2Runtime {

void ensureStarted()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true);
#endif
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
    });
}

} // namespace platform::exiv2Runtime
