#pragma once
// `qmotool pack`: PNG images to ".gct" textures.
#include <string>
#include <vector>

// The exit status; a command line that is not the usage raises qmotool::UsageError.
int PackCommand(const std::vector<std::string>& args);
