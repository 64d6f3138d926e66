#pragma once
// A command line that is not the usage: what is wrong with it, for the one
// "qmotool: ..." line that main prints before the usage text (exit status 2).
#include <stdexcept>
#include <string>

namespace qmotool {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qmotool
