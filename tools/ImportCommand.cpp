/*
 * Connects the import command to the command table and runs it. ImportCommand hands out the name,
 * the texts, the options and the function to call. Import then turns the parsed arguments into
 * ImportOptions, insists on exactly two file names and passes them to ImportModel, whose account
 * comes back line by line through a sink that prints to standard output. Failures leave as
 * exceptions, so the one status returned here is 0.
 */
#include "Commands.h"

#include "UsageError.h"
#include "import/Import.h"
#include "platform/Format.h"

#include <iostream>

namespace qmo {

namespace {

int Import(const qmotool::Arguments& a) {
    using qmotool::UsageError;
    ImportOptions options;
    if (const auto t = a.Value("--template")) options.templatePath = *t;
    // Without the option, startingMat keeps the default that ImportOptions gives it; the same
    // holds for templatePath.
    if (const auto n = a.Value("--starting-mat")) options.startingMat = StrToInt(*n);
    const std::vector<std::string>& files = a.files;
    if (files.size() != 2) throw UsageError("import needs IN.glb, IN.gltf or IN.obj and OUT.qmo");
    struct Out : LineSink {
        void LogLine(const std::string& text) override { std::cout << text << '\n'; }
    } out;
    // The order matters: files[0] is the model read, files[1] the model file written.
    ImportModel(files[0], files[1], options, out);
    return 0;
}

}  // namespace

}  // namespace qmo

namespace qmotool {

Command ImportCommand() {
    return {"import",
            "       qmotool import [--template ORIGINAL.qmo] [--starting-mat N] IN.glb|IN.gltf|IN.obj OUT.qmo\n",
            "import   writes a glTF (.glb, .gltf) or OBJ model as a model file: the inverse\n"
            "         of export. Materials named as export names them (mat_00022005 or\n"
            "         00022005) give the polygon material index (number - N); any other\n"
            "         material takes the next free index, and the account printed says\n"
            "         which got what. Objects by name (at most 32 bytes). Refused, and\n"
            "         nothing written: more than 2049 vertices, 2049 normals or 2049\n"
            "         polygons, or more than 32 textured materials. The game may rely on\n"
            "         bytes the viewer ignores: give the exported model as ORIGINAL.qmo and\n"
            "         they are taken from it where objects, vertices and polygons match\n"
            "         (else they are zero); an unchanged export comes back byte for byte.\n",
            {{"--template", 0, "a model file"}, {"--starting-mat", 0, "a number"}},
            qmo::Import};
}

}  // namespace qmotool
