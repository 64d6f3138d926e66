/*
 * Turns a command's raw arguments into named options and file names, and answers what the commands
 * ask of them. ParseArguments stores an option under its long name however it was typed, so a
 * lookup of "--jobs" also finds "-j4". Repeats are all kept in order, and the lookups let the last
 * one win.
 */
#include "Command.h"

#include "UsageError.h"
#include "platform/Format.h"

namespace qmotool {

bool Arguments::Has(const std::string& name) const { return Value(name).has_value(); }

std::optional<std::string> Arguments::Value(const std::string& name) const {
    std::optional<std::string> v;
    for (const auto& [n, value] : options)
        if (n == name) v = value;
    return v;
}

Option JobsOption() { return {"--jobs", 'j', "a number of jobs"}; }

Arguments ParseArguments(const std::vector<Option>& options, const std::vector<std::string>& args) {
    Arguments out;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnd || a.size() < 2 || a[0] != '-') {
            out.files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        const Option* found = nullptr;
        std::optional<std::string> attached;  // "--flag=value", "-jN", "-j=N"
        for (const Option& o : options) {
            if (a[1] == '-') {
                // The "=" is part of the prefix compared, so a longer name that merely begins with
                // o.name does not match. "--format=" attaches an empty string, which still counts
                // as a value given.
                if (a == o.name) found = &o;
                else if (a.rfind(o.name + "=", 0) == 0) found = &o, attached = a.substr(o.name.size() + 1);
            } else if (o.letter != 0 && a[1] == o.letter) {
                // "-j4" drops two characters and "-j=4" three, both leaving "4".
                if (a.size() == 2) found = &o;
                else if (!o.value.empty()) found = &o, attached = a.substr(a[2] == '=' ? 3 : 2);
            }
            if (found) break;
        }
        if (!found || (attached && found->value.empty())) throw UsageError("unknown option " + a);
        if (found->value.empty()) {
            out.options.emplace_back(found->name, std::string());
        } else if (attached) {
            out.options.emplace_back(found->name, *attached);
        } else {
            // The next argument is taken whatever it looks like, so "--turn -90,0,0" works.
            if (i + 1 >= args.size()) throw UsageError(a + " needs " + found->value);
            out.options.emplace_back(found->name, args[++i]);
        }
    }
    return out;
}

std::optional<int> JobsOf(const Arguments& a) {
    std::optional<int> jobs;
    for (const auto& [name, v] : a.options) {
        if (name != "--jobs") continue;
        // Text that is no number becomes 0 and meets the same error. Each count given is checked,
        // so "-j 0 -j 4" fails although the last would do.
        const int n = qmo::StrToIntDef(v, 0);
        if (n < 1) throw UsageError("-j wants a number of jobs from 1 up, not '" + v + "'");
        jobs = n;
    }
    return jobs;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Commands())
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace qmotool
