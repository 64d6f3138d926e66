/*
 * Creates the application first and keeps it alive while the tests run.
 */
#include "platform/Startup.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const auto app = qmo::StartApplication(argc, argv, "gui_tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
