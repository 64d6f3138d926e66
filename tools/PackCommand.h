#pragma once
// `qmotool pack`: PNG images to ".gct" textures.
#include <string>
#include <vector>

int PackCommand(const std::vector<std::string>& args);
