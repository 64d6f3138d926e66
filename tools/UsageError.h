#pragma once
// A command line that is not the usage: what is wrong with it, for the one
// "qmotool: ..." line that main prints before the usage text (exit status 2).
#include <stdexcept>
#include <string>

namespace qmotool {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The value after `flag` at args[i] (moving i on to it), or a UsageError "`flag` needs `what`".
template <class Args>
const std::string& OptionValue(const Args& args, size_t& i, const std::string& flag, const std::string& what) {
    if (i + 1 >= args.size()) throw UsageError(flag + " needs " + what);
    return args[++i];
}

}  // namespace qmotool
