#pragma once
#include <string>
#include <vector>

namespace qmo {

// `qmotool export ...` without the command's name: the exit status. A usage error is
// raised as qmotool::UsageError, other errors as they come.
int ExportCommand(const std::vector<std::string>& args, const std::string& generator);

}  // namespace qmo
