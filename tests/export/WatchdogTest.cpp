#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

TEST(Watchdog, ExpiresOnlyWhenTheWorkOutlivesItsLimit) {
    std::atomic<int> expired {0};
    {
        const qmotool::Watchdog dog(5s, [&] { ++expired; });
    }  // finished long before: never fires, and the end does not wait for the limit
    EXPECT_EQ(expired, 0);
    {
        const qmotool::Watchdog dog(20ms, [&] { ++expired; });
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(expired, 1);
}
