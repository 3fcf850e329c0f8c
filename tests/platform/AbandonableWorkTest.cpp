#include "platform/AbandonableWork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

using namespace std::chrono_literals;
namespace abandonableWork = platform::abandonableWork;

// Work that ends is waited for, and what it wrote is there to read.
TEST(AbandonableWork, WorkThatEndsIsWaitedFor)
{
    auto result = std::make_shared<int>(0);
    EXPECT_TRUE(abandonableWork::run(
        [result](const std::atomic<bool> &) {
            std::this_thread::sleep_for(30ms);
            *result = 42;
        },
        [] { return false; }));
    EXPECT_EQ(*result, 42);
}

// A stop lets the waiting thread go while the work is still busy (here: held until the test lets
// it go); the work then finds itself abandoned and ends by itself.
TEST(AbandonableWork, AStopLetsTheCallerGoWhileTheWorkIsBusy)
{
    auto letGo = std::make_shared<std::promise<void>>();
    auto sawAbandoned = std::make_shared<std::promise<bool>>();
    std::shared_future<void> held = letGo->get_future().share();
    std::future<bool> seen = sawAbandoned->get_future();
    int asks = 0;
    // Were the caller kept waiting, it would be let go only when the work gives up waiting itself.
    EXPECT_FALSE(abandonableWork::run(
        [held, sawAbandoned](const std::atomic<bool> &abandoned) {
            held.wait_for(20s);
            sawAbandoned->set_value(abandoned.load());
        },
        [&asks] { return ++asks == 3; }));
    EXPECT_EQ(asks, 3);
    letGo->set_value();
    ASSERT_EQ(seen.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(seen.get());
}
