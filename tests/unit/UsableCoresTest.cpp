// "One per core" counts the cores the process may run on, not the machine's.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <sched.h>

TEST(UsableCores, AreTheCoresTheThreadMayRunOn) {
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(qmo::UsableCores(), CPU_COUNT(&all));
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(qmo::UsableCores(), 1);
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
}
