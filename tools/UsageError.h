#pragma once
// A command line that is not the usage: what is wrong with it, for the one
// "qmotool: ..." line that main prints before the usage text (exit status 2).
#include "platform/Format.h"

#include <optional>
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

// The count of "-j N", "-jN", "-j=N", "--jobs N" or "--jobs=N" at args[i] (moving i on to a
// separate value); nullopt for any other argument; a UsageError for a count below 1.
template <class Args>
std::optional<int> JobsOption(const Args& args, size_t& i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "-j" || a == "--jobs") v = OptionValue(args, i, a, "a number of jobs");
    else if (a.rfind("--jobs=", 0) == 0) v = a.substr(7);
    else if (a.rfind("-j", 0) == 0 && a.size() > 2) v = a.substr(a[2] == '=' ? 3 : 2);
    else return std::nullopt;
    const int n = qmo::StrToIntDef(v, 0);
    if (n < 1) throw UsageError("-j wants a number of jobs from 1 up, not '" + v + "'");
    return n;
}

}  // namespace qmotool
