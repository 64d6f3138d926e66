#pragma once
// qmotool's commands as one table: each command's name, its lines of the usage and
// paragraph of the help, the options it takes, and what runs it. One parser reads
// every command's line, so "--flag value", "--flag=value", "-jN", "-j N", "-j=N" and
// "--" mean the same to all of them.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qmotool {

struct Option {
    Option(std::string long_, char short_ = 0, std::string what = {})
        : name(std::move(long_)), letter(short_), value(std::move(what)) {}
    std::string name;   // "--jobs"
    char letter;        // 'j' for "-j", or none
    std::string value;  // what its value is ("a number of jobs"); empty: it takes none
};

// A command line read against a command's options.
struct Arguments {
    // The options in the order given, each by its table name, with its value.
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> files;  // every other argument, and all after "--"

    bool Has(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;  // the last one given
};

struct Command {
    std::string name;
    std::string usage;    // its lines of the usage text, each indented by 7 spaces
    std::string summary;  // its paragraph of the help
    std::vector<Option> options;
    std::function<int(const Arguments&)> run;  // the exit status; usage errors raised as UsageError
};

// Raises UsageError "unknown option X" or "X needs WHAT" (X as typed). A lone "-" is a
// file name; an option that takes no value given one ("--best=1") is unknown.
Arguments ParseArguments(const std::vector<Option>& options, const std::vector<std::string>& args);

// The count --jobs gave, or nullopt; a UsageError for a count below 1.
std::optional<int> JobsOf(const Arguments& a);
Option JobsOption();  // "-j, --jobs JOBS"

// This build's commands, in the usage's order.
const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

// The usage and help text for --help and after a usage error.
std::string UsageText();

}  // namespace qmotool
