// qmotool info: a model file's account, as the viewer reads it.
#include "Commands.h"
#include "TerminalText.h"
#include "UsageError.h"

#include "mesh/MeshStore.h"
#include "mesh/ModelReader.h"
#include "platform/FilesReplaced.h"
#include "platform/Format.h"
#include "platform/LineSink.h"
#include "texture/TextureRules.h"

#include <iostream>
#include <memory>

namespace qmotool {

namespace {

// Model names reach the terminal through this sink, so each line passes ForTerminal first; with
// standard output sent to a file or pipe the bytes stay unchanged.
class StdoutSink : public qmo::LineSink {
public:
    void LogLine(const std::string& text) override { std::cout << qmotool::ForTerminal(text, stdout) << '\n'; }
};

// Prints nothing itself: LoadMesh reports through the sink while it reads, so lines printed before
// an exception stay printed.
int Info(const Arguments& a) {
    int32_t startingMat = qmo::kDefaultStartingMat;
    if (const auto v = a.Value("--starting-mat")) startingMat = qmo::StrToInt(*v);
    const std::vector<std::string>& files = a.files;
    if (files.size() != 1) throw qmotool::UsageError("info needs one FILE.qmo");
    // Comes before LoadMesh opens the file, so that anything but a regular file is refused first.
    qmo::RequireRegularInput(files[0]);
    // The store is needed just for the call; unique_ptr frees it on an exception too.
    auto store = std::make_unique<qmo::MeshStore>();
    StdoutSink out;
    qmo::LoadMesh(files[0], startingMat, *store, out, qmo::TableBounds::CheckedFirst);
    return 0;
}

}  // namespace

Command InfoCommand() {
    return {"info",
            "       qmotool info [--starting-mat N] FILE.qmo\n",
            "info     reads a model file as the viewer does and prints its account: the\n"
            "         header's object count, every public material with its file names,\n"
            "         every object with its counts and local matrix, and the table counts.\n"
            "         N is the starting material number (default 22000).\n",
            {{"--starting-mat", 0, "a number"}},
            Info};
}

}  // namespace qmotool
