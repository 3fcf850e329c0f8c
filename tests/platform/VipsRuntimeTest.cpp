/*
 * Starts the libvips runtime from four threads at once and checks that every call succeeds, that
 * the operation cache limit is left at zero, and that libvips can then make an image.
 */
#include "platform/VipsRuntime.h"

#include <vips/vips8>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(VipsRuntime, StartsOnceFromManyThreadsWithTheBatchSettings)
{
    std::vector<std::thread> threads;
    std::vector<int> results(4, 0);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&results, i] { results[i] = platform::vipsRuntime::ensureStarted() ? 1 : 0; });
    for (std::thread &thread : threads)
        thread.join();
    for (int result : results)
        EXPECT_EQ(result, 1);
    EXPECT_EQ(vips_cache_get_max(), 0);
    vips::VImage black = vips::VImage::black(4, 4);
    EXPECT_EQ(black.width(), 4);
}
