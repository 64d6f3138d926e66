/*
 * Four tests end differently: a pass, a failed expectation, a null write, an exit.
 */
#include <cstdlib>

#include <gtest/gtest.h>

TEST(Harness, Passes) { EXPECT_EQ(2 + 2, 4); }

TEST(Harness, Fails) { EXPECT_EQ(2 + 2, 5); }

TEST(Harness, Crashes) {
  volatile int *nowhere = nullptr;
  *nowhere = 1;
}

// 256 is 0 in a Unix status.
TEST(Harness, ExitsWith256) { std::exit(256); }
