/*
 * Exports one model, or with --all every model of a directory, as glb, gltf or obj. Export sets
 * the generator string, Parse checks the options against the chosen mode and fills Args, and One
 * or All then does the work through ExportModel. One lets errors leave as exceptions, while All
 * turns a model's error into a failed item and goes on. Argument mistakes are raised as UsageError
 * before any output is written.
 */
#include "Commands.h"
#include "Version.h"

#include "BatchRunner.h"
#include "TerminalText.h"
#include "UsageError.h"
#include "export/Export.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/FsPath.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

namespace qmo {

namespace {

// The checked command line. After Parse, `positional` holds exactly two entries, and `jobs` and
// `format` are set only together with `all`, so One need not look at them.
struct Args {
    bool all = false;
    ExportOptions options;
    std::optional<int> jobs;
    std::optional<ExportFormat> format;
    std::vector<std::string> positional;
};

// Fills `a`; a UsageError for anything that is not the usage.
void Parse(const qmotool::Arguments& args, Args& a) {
    using qmotool::UsageError;
    // Records that --game-dir was given at all, so that even an empty value is refused with --all.
    bool gameDir = false;
    a.positional = args.files;
    a.all = args.Has("--all");
    for (const auto& [name, v] : args.options) {
        if (name == "--starting-mat") {
            a.options.startingMat = StrToInt(v);
        } else if (name == "--game-dir") {
            a.options.gameDir = v;
            gameDir = true;
        } else if (name == "--format") {
            // ExportFormatOf goes by a file name's extension, so "obj" is passed as "x.obj".
            a.format = ExportFormatOf("x." + v);
            if (!a.format) throw UsageError("--format wants glb, gltf or obj, not '" + v + "'");
        }
    }
    // Read in both modes, so "-j 0" without --all is told of its count before its misplaced
    // option.
    a.jobs = qmotool::JobsOf(args);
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
    if (!std::filesystem::is_directory(FsPath(NativePath(gameDir)))) throw Exception(gameDir + ": no such directory");
    std::vector<std::string> models = FindFiles(gameDir + "/*.qmo");
    // Sorted so that the order of work, and which of two clashing models counts as the earlier, do
    // not depend on the directory's listing.
    std::sort(models.begin(), models.end());
    // Made only after GAME_DIR is known to exist, so a mistyped input leaves no new output folder
    // behind. A failure here ends the run before any model is tried.
    std::filesystem::create_directories(FsPath(NativePath(outDir)));
    // The copy keeps the starting material and generator; Parse has refused --game-dir, so setting
    // gameDir overrides nothing the user gave.
    ExportOptions options = a.options;
    options.gameDir = gameDir;
    options.pngThreads = 1;  // the models run in parallel already
    const int jobs = a.jobs.value_or(DefaultJobs());
    // Item i is models[i], outs[i] and clashes[i], so the order must not change from here on;
    // "ship.qmo" gives OUT_DIR/ship.glb by default.
    std::vector<std::string> outs;
    for (const std::string& m : models)
        outs.push_back(PathString(FsPath(outDir) / FsPath(m).stem()) + ExtensionOf(format));
    const std::vector<std::string> clashes = OutputClashes(models, outs);
    auto report = ReportFor(stderr);
    // Runs on several threads at once: a call writes only to its own outcome and reads the shared
    // lists, which must stay unchanged until RunBatch returns.
    const BatchSummary sum = RunBatch(models, jobs, [&](size_t i) {
        BatchOutcome o;
        const std::string& out = outs[i];
        // Thrown outside the try, so RunBatch makes it the item's failure. The later model of a
        // clash is not exported and cannot replace the earlier one's file.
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

int Export(const qmotool::Arguments& args) {
    Args a;
    a.options.generator = std::string("qmotool ") + kProgramVersion;
    Parse(args, a);
    return a.all ? All(a) : One(a);
}

}  // namespace

}  // namespace qmo

namespace qmotool {

// Parse passes over an option name it does not test for, so an option added to this list must also
// be read there or it has no effect.
Command ExportCommand() {
    return {"export",
            "       qmotool export [--starting-mat N] [--game-dir DIR] MODEL.qmo OUT.glb|OUT.gltf|OUT.obj\n"
            "       qmotool export --all [--starting-mat N] [-j JOBS] [--format glb|gltf|obj] GAME_DIR OUT_DIR\n",
            "export   writes a model with its textures as glTF 2.0 (.glb: one file; .gltf:\n"
            "         with a .bin and PNG images beside it) or OBJ (.obj, .mtl and PNG\n"
            "         images), in the format OUT's extension names, as the viewer shows it.\n"
            "         Textures: material = polygon material index + N (default 22000), files\n"
            "         in DIR/mat/ (default: the model's own directory). A missing texture is\n"
            "         a warning; its faces keep a material without a texture. Images\n"
            "         beside OUT are named OUT.MATERIAL.png (OUT without its extension);\n"
            "         one that holds other bytes is never replaced: the next free\n"
            "         OUT.MATERIAL-2.png, -3, ... is taken.\n"
            "         --all exports every *.qmo of GAME_DIR into OUT_DIR (--format, default\n"
            "         glb), JOBS at once (default: the number of cores), with a progress bar\n"
            "         on a terminal, a line per model otherwise, and \"N exported, M failed\"\n"
            "         at the end; the exit status is 1 when any model failed.\n",
            {{"--all"}, {"--starting-mat", 0, "a number"}, {"--game-dir", 0, "a directory"},
             {"--format", 0, "glb, gltf or obj"}, JobsOption()},
            qmo::Export};
}

}  // namespace qmotool
