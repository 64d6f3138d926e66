#pragma once
#include <string>
#include <vector>

namespace qmo {

// `qmotool export ...` without the command's name: the exit status, or -1 for a usage
// error. Errors other than usage are raised.
int ExportCommand(const std::vector<std::string>& args, const std::string& generator);

}  // namespace qmo
