#include "platform/VipsRuntime.h"

#include "platform/PlatformLog.h"

#include <vips/vips8>

#include <QtDebug>

#include <cstdlib>
#include <mutex>

namespace platform::vipsRuntime {

bool ensureStarted()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        if (VIPS_INIT("korvane") != 0) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("libvips cannot start: %1").arg(QString::fromUtf8(vips_error_buffer()));
            vips_error_clear();
            return;
        }
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
        vips_cache_set_max_files(0);
        vips_block_untrusted_set(TRUE);
        if (!std::getenv("VIPS_CONCURRENCY"))
            vips_concurrency_set(2);
        started = true;
    });
    return started;
}

} // namespace platform::vipsRuntime
