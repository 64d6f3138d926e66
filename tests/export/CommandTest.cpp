/*
 * Checks how qmotool's command line is parsed and that its usage text matches the commands built
 * in. The parser tests share one option table, and Parsed flattens a result or a usage error into
 * one string, so that a case is just arguments and expected text. The last test compares the
 * command table, FindCommand and UsageText with each other, for builds with and without pictures.
 */
#include "Command.h"
#include "UsageError.h"

#include <gtest/gtest.h>

using qmotool::Arguments;
using qmotool::Option;
using qmotool::ParseArguments;

namespace {

// The letter is the short spelling, 0 for none. The text says what value the option takes and
// completes the "needs ..." error; --best has no text and so takes no value, which makes
// "--best=1" an unknown option.
const std::vector<Option> kOptions = {{"--method", 0, "lz, zlib or stored"}, {"--best"}, {"--size", 's', "a size"},
                                      qmotool::JobsOption()};

// "name=value" per option, then "|", then the files; or "error: ..." for a usage error.
std::string Parsed(const std::vector<std::string>& args) {
    try {
        const Arguments a = ParseArguments(kOptions, args);
        std::string out;
        // Options appear under their long name in the order given, repeats included: "-s 9 -s8"
        // becomes "--size=9 --size=8 ".
        for (const auto& [name, value] : a.options) out += name + "=" + value + " ";
        out += "|";
        for (const std::string& f : a.files) out += " " + f;
        return out;
    } catch (const qmotool::UsageError& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

TEST(OptionParser, EverySpellingOfAnOptionMeansTheSame) {
    // Rules worth noting in the table: a lone "-" and an empty argument are files, the first "--"
    // ends the options and a second one is a file, and names match exactly, in case and in length.
    const struct {
        std::vector<std::string> args;
        std::string parsed;
    } cases[] = {
        {{"a", "--method", "zlib", "b"}, "--method=zlib | a b"},
        {{"--method=zlib", "a"}, "--method=zlib | a"},
        {{"--method=", "a"}, "--method= | a"},
        {{"--method", "--best"}, "--method=--best |"},  // a value is the next argument, whatever it is
        {{"--best", "a", "--best"}, "--best= --best= | a"},
        {{"-s", "9", "-s8", "-s=7", "--size=6"}, "--size=9 --size=8 --size=7 --size=6 |"},
        {{"-j", "2", "-j3", "-j=4", "--jobs", "5", "--jobs=6"}, "--jobs=2 --jobs=3 --jobs=4 --jobs=5 --jobs=6 |"},
        {{"--", "--best", "-s"}, "| --best -s"},
        {{"-", "", "a"}, "| -  a"},
        {{"--best", "--", "--", "-x"}, "--best= | -- -x"},
        {{"--method"}, "error: --method needs lz, zlib or stored"},
        {{"a", "-s"}, "error: -s needs a size"},
        {{"--jobs"}, "error: --jobs needs a number of jobs"},
        {{"--fast"}, "error: unknown option --fast"},
        {{"--best=1"}, "error: unknown option --best=1"},
        {{"--bestx"}, "error: unknown option --bestx"},
        {{"-x.qmo"}, "error: unknown option -x.qmo"},
        {{"--Best"}, "error: unknown option --Best"},
    };
    for (const auto& c : cases) {
        std::string line;
        // The quotes make an empty argument visible in a failure message.
        for (const std::string& a : c.args) line += "'" + a + "' ";
        EXPECT_EQ(Parsed(c.args), c.parsed) << line;
    }
}

TEST(OptionParser, JobsAreACountFromOne) {
    // No -j at all is kept apart from a number, so a caller can choose its own default.
    EXPECT_EQ(qmotool::JobsOf(ParseArguments(kOptions, {"a"})), std::nullopt);
    // The last of several counts wins: 2, then 7, gives 7.
    EXPECT_EQ(qmotool::JobsOf(ParseArguments(kOptions, {"-j", "2", "-j7"})), 7);
    for (const std::string bad : {"0", "x", "", "-1"}) {
        try {
            // The parser accepts these values, even the empty one; it is JobsOf that refuses them.
            // Its message says -j although --jobs was written.
            qmotool::JobsOf(ParseArguments(kOptions, {"--jobs=" + bad}));
            ADD_FAILURE() << bad;
        } catch (const qmotool::UsageError& e) {
            EXPECT_EQ(std::string(e.what()), "-j wants a number of jobs from 1 up, not '" + bad + "'");
        }
    }
}

TEST(CommandTable, TheUsageNamesEveryCommandOfThisBuildAndNoOther) {
    std::vector<std::string> names;
    for (const qmotool::Command& c : qmotool::Commands()) names.push_back(c.name);
#ifdef QMOTOOL_PICTURES
    const std::vector<std::string> expected = {"info", "texture", "pack", "render", "thumbnail", "export", "import"};
#else
    const std::vector<std::string> expected = {"info", "texture", "pack", "export", "import"};
#endif
    EXPECT_EQ(names, expected);
    const std::string usage = qmotool::UsageText();
    EXPECT_EQ(usage.rfind("Usage: qmotool info ", 0), 0u);
    // The full list is used in both builds: a command missing from the build must be missing from
    // the usage too.
    for (const std::string name : {"info", "texture", "pack", "render", "thumbnail", "export", "import"}) {
        const bool built = qmotool::FindCommand(name) != nullptr;
        // The first command follows "Usage: " and the others are indented by its seven characters.
        // The blank after the name keeps a longer name from matching.
        EXPECT_EQ(usage.find("       qmotool " + name + " ") != std::string::npos || usage.find("Usage: qmotool " + name + " ") == 0,
                  built) << name;
        EXPECT_EQ(usage.find("\n" + name + " ") != std::string::npos, built) << name;  // its paragraph
    }
    const bool render = qmotool::FindCommand("render") != nullptr;
    EXPECT_EQ(usage.find("--wireframe") != std::string::npos, render);
    // The option's help lists the commands that take it, so render must drop out of that list as
    // well.
    EXPECT_NE(usage.find(render ? "texture file (info, render, export, import; default 22000)"
                                : "texture file (info, export, import; default 22000)"),
              std::string::npos);
    EXPECT_EQ(qmotool::FindCommand("bogus"), nullptr);
}
