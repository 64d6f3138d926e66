#include "ExportCommand.h"

#include "BatchRunner.h"
#include "TerminalText.h"
#include "UsageError.h"
#include "export/Export.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

namespace qmo {

namespace {

struct Args {
    bool all = false;
    ExportOptions options;
    std::optional<int> jobs;
    std::optional<ExportFormat> format;
    std::vector<std::string> positional;
};

// Fills `a`; a UsageError for anything that is not the usage.
void Parse(const std::vector<std::string>& args, Args& a) {
    using qmotool::UsageError;
    bool gameDir = false, options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        // "--flag VALUE" or "--flag=VALUE"; a flag without its value is a usage error.
        auto value = [&](const std::string& flag, const std::string& what, std::string& out) {
            if (s == flag) {
                out = qmotool::OptionValue(args, i, flag, what);
                return true;
            }
            if (s.rfind(flag + "=", 0) == 0) {
                out = s.substr(flag.size() + 1);
                return true;
            }
            return false;
        };
        std::string v;
        if (!options || s == "-" || s.empty() || s[0] != '-') {
            a.positional.push_back(s);
        } else if (s == "--") {
            options = false;
        } else if (s == "--all") {
            a.all = true;
        } else if (value("--starting-mat", "a number", v)) {
            a.options.startingMat = StrToInt(v);
        } else if (value("--game-dir", "a directory", v)) {
            a.options.gameDir = v;
            gameDir = true;
        } else if (value("--format", "glb, gltf or obj", v)) {
            a.format = ExportFormatOf("x." + v);
            if (!a.format) throw UsageError("--format wants glb, gltf or obj, not '" + v + "'");
        } else if (const auto n = qmotool::JobsOption(args, i)) {
            a.jobs = n;
        } else {
            throw UsageError("unknown option " + s);
        }
    }
    if (a.all) {
        if (gameDir) throw UsageError("--game-dir does not go with --all: GAME_DIR is the game directory");
        if (a.positional.size() != 2) throw UsageError("export --all needs GAME_DIR and OUT_DIR");
        return;
    }
    if (a.format) throw UsageError("--format goes with --all; one model's format is OUT's extension");
    if (a.jobs) throw UsageError("-j goes with --all");
    if (a.positional.size() != 2) throw UsageError("export needs MODEL.qmo and OUT.glb, OUT.gltf or OUT.obj");
}

int One(const Args& a) {
    const std::string& model = a.positional[0];
    const std::string& out = a.positional[1];
    const auto format = ExportFormatOf(out);
    if (!format) throw qmotool::UsageError("export writes .glb, .gltf or .obj, not '" + out + "'");
    ExportModel(model, out, *format, a.options,
                [](const std::string& w) { std::cerr << "warning: " << qmotool::ForTerminal(w, stderr) << '\n'; });
    return 0;
}

int All(const Args& a) {
    const std::string gameDir = a.positional[0], outDir = a.positional[1];
    const ExportFormat format = a.format.value_or(ExportFormat::Glb);
    // A directory that is not there would list no models: say so rather than export none.
    if (!std::filesystem::is_directory(NativePath(gameDir))) throw Exception(gameDir + ": no such directory");
    std::vector<std::string> models = FindFiles(gameDir + "/*.qmo");
    std::sort(models.begin(), models.end());
    std::filesystem::create_directories(NativePath(outDir));
    ExportOptions options = a.options;
    options.gameDir = gameDir;
    options.pngThreads = 1;  // the models run in parallel already
    const int jobs = a.jobs.value_or(DefaultJobs());
    std::vector<std::string> outs;
    for (const std::string& m : models)
        outs.push_back((std::filesystem::path(outDir) / std::filesystem::path(m).stem()).string() + ExtensionOf(format));
    const std::vector<std::string> clashes = OutputClashes(models, outs);
    auto report = ReportFor(stderr);
    const BatchSummary sum = RunBatch(models, jobs, [&](size_t i) {
        BatchOutcome o;
        const std::string& out = outs[i];
        if (!clashes[i].empty()) throw Exception(clashes[i]);
        try {
            ExportModel(gameDir + "/" + models[i], out, format, options,
                        [&](const std::string& w) { o.warnings.push_back(w); });
            o.detail = "-> " + out;
        } catch (const std::exception& e) {  // the warnings before the failure are kept
            o.ok = false;
            o.error = MessageOf(e);
        }
        return o;
    }, *report);
    std::cerr << sum.succeeded << " exported, " << sum.failed << " failed\n";
    return sum.failed > 0 ? 1 : 0;
}

}  // namespace

int ExportCommand(const std::vector<std::string>& args, const std::string& generator) {
    Args a;
    a.options.generator = generator;
    Parse(args, a);
    return a.all ? All(a) : One(a);
}

}  // namespace qmo
