#include "platform/VipsRuntime.h"

#include "platform/PlatformLog.h"

#include <vips/vips8>

#include <QtDebug>

#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <unistd.h>

namespace platform::vipsRuntime {

namespace {

// Photos are decoded, scaled and encoded through buffers of a few to some tens of megabytes, a
// handful at a time. By default glibc maps each such buffer freshly (paying a page fault and a
// zeroed page for every 4 KB of it) and gives every thread a heap of its own; a batch then spends
// more time in the kernel than in some of its image operations, and its resident memory grows
// with the thread count. Measured on a 32-photo batch with five in flight: a fifth less wall
// time and a quarter less peak memory.
void tuneAllocator()
{
    if (std::getenv("GLIBC_TUNABLES"))
        return;
    constexpr int largestHeapBuffer = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, largestHeapBuffer);
    mallopt(M_TRIM_THRESHOLD, 2 * largestHeapBuffer);
    mallopt(M_ARENA_MAX, 4);
}

} // namespace

bool ensureStarted()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        // The start writes the environment and the allocator's settings, which no other thread
        // may be using meanwhile: programs start libvips in main (imageLibraries).
        if (::gettid() != ::getpid())
            qCWarning(lcPlatform) << "libvips is being started off the main thread, beside other threads";
        tuneAllocator();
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

void releaseThreadState()
{
    // libvips must be running for this, even when the thread never called it.
    if (ensureStarted())
        vips_thread_shutdown();
}

} // namespace platform::vipsRuntime
