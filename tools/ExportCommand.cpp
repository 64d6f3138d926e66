#include "ExportCommand.h"

#include "BatchRunner.h"
#include "export/Export.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

namespace qmo {

namespace {

struct Args {
    bool all = false;
    ExportOptions options;
    std::optional<int> jobs;
    std::optional<ExportFormat> format;
    std::vector<std::string> positional;
};

// Fills `a`; false for anything that is not the usage.
bool Parse(const std::vector<std::string>& args, Args& a) {
    bool gameDir = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        auto value = [&](const std::string& flag, std::string& out) {
            if (s == flag && i + 1 < args.size()) {
                out = args[++i];
                return true;
            }
            if (s.rfind(flag + "=", 0) == 0) {
                out = s.substr(flag.size() + 1);
                return true;
            }
            return false;
        };
        std::string v;
        if (s == "--all") {
            a.all = true;
        } else if (value("--starting-mat", v)) {
            a.options.startingMat = StrToInt(v);
        } else if (value("--game-dir", v)) {
            a.options.gameDir = v;
            gameDir = true;
        } else if (value("--format", v)) {
            a.format = ExportFormatOf("x." + v);
            if (!a.format) return false;
        } else if (value("--jobs", v) || value("-j", v) || (s.rfind("-j", 0) == 0 && s.size() > 2 && (v = s.substr(2), true))) {
            const int n = StrToIntDef(v, 0);
            if (n < 1) return false;
            a.jobs = n;
        } else if (s.size() > 1 && s[0] == '-') {
            return false;
        } else {
            a.positional.push_back(s);
        }
    }
    if (a.positional.size() != 2) return false;
    if (a.all) return !gameDir;
    return !a.format && !a.jobs;  // those belong to --all
}

int One(const Args& a) {
    const std::string& model = a.positional[0];
    const std::string& out = a.positional[1];
    const auto format = ExportFormatOf(out);
    if (!format) return -1;
    ExportModel(model, out, *format, a.options, [](const std::string& w) { std::cerr << "warning: " << w << '\n'; });
    return 0;
}

int All(const Args& a) {
    const std::string gameDir = a.positional[0], outDir = a.positional[1];
    const ExportFormat format = a.format.value_or(ExportFormat::Glb);
    // A directory that is not there would list no models: say so rather than export none.
    if (!std::filesystem::is_directory(NativePath(gameDir))) throw Exception(gameDir + ": no such directory");
    std::vector<std::string> models = FindFiles(gameDir + "/*.qmo");
    std::sort(models.begin(), models.end());
    std::filesystem::create_directories(outDir);
    ExportOptions options = a.options;
    options.gameDir = gameDir;
    options.pngThreads = 1;  // the models run in parallel already
    const int jobs = a.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    auto report = ReportFor(stderr);
    const BatchSummary sum = RunBatch(models, jobs, [&](size_t i) {
        BatchOutcome o;
        const std::string out = (std::filesystem::path(outDir) / std::filesystem::path(models[i]).stem()).string() +
                                ExtensionOf(format);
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
    if (!Parse(args, a)) return -1;
    return a.all ? All(a) : One(a);
}

}  // namespace qmo
