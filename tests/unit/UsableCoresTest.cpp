// "One per core" counts the cores the process may run on, not the machine's.
#include "platform/Process.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <bit>
#include <cstdint>

// The expected count is the number of set bits in the process mask. The mask is widened again at
// the end because it holds for the whole process, and later tests would otherwise run on one core.
TEST(UsableCores, AreTheCoresTheProcessMayRunOn) {
    DWORD_PTR all = 0, system = 0;
    ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &all, &system));
    EXPECT_EQ(qmo::UsableCores(), std::popcount(static_cast<uint64_t>(all)));
    // With all = 0b1100 the negated value ends in 0100, and the AND leaves 0b0100.
    const DWORD_PTR one = all & (~all + 1);  // the lowest core of the mask
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), one));
    EXPECT_EQ(qmo::UsableCores(), 1);
    ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), all));
}
#else
#include <sched.h>

// A pid of 0 means the calling thread, so the narrowing and the restoring both act on the thread
// that runs the test.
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
#endif
