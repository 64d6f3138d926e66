#pragma once
// What TestUtil.cpp needs of the system, one implementation a system
// (TestUtilPosix.cpp, TestUtilWin32.cpp).
#include <string>
#include <vector>

#include "TestUtil.h"

namespace testutil {

std::string MakeTempDir();
// qmotool's argv for a line of shell words after the program's name.
std::vector<std::string> LineArgv(const std::string& line);
ToolRun Spawn(const std::vector<std::string>& argv, bool draws, const std::string& scratch,
              const std::vector<std::string>& extraEnv, const std::string& dir, int seconds);

}  // namespace testutil
