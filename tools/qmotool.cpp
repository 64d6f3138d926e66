// qmotool: the viewer's readers on the command line, for modders' scripts.
#include "mesh/MeshStore.h"
#include "mesh/ModelReader.h"
#include "platform/Exceptions.h"
#include "platform/FilesReplaced.h"
#include "platform/Format.h"
#include "platform/LineSink.h"
#include "texture/GctFile.h"
#include "texture/TextureRules.h"
#include "ExportCommand.h"
#include "ImportCommand.h"
#include "PackCommand.h"
#include "Version.h"
#include "ImageFiles.h"
#include "PictureCommands.h"
#include "TerminalText.h"
#include "UsageError.h"

#include <QImage>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "Usage: qmotool info [--starting-mat N] FILE.qmo\n"
    "       qmotool texture IN.gct OUT.png\n"
    "       qmotool pack [--method lz|zlib|stored] [--best] IN.png OUT.gct\n"
    "       qmotool pack --all [-j JOBS] [--method lz|zlib|stored] [--best] IN_DIR OUT_DIR\n"
    QMOTOOL_PICTURE_USAGE
    "       qmotool export [--starting-mat N] [--game-dir DIR] MODEL.qmo OUT.glb|OUT.gltf|OUT.obj\n"
    "       qmotool export --all [--starting-mat N] [-j JOBS] [--format glb|gltf|obj] GAME_DIR OUT_DIR\n"
    QMOTOOL_IMPORT_USAGE
    "       qmotool --help | --version\n"
    "\n"
    "info     reads a model file as the viewer does and prints its account: the\n"
    "         header's object count, every public material with its file names,\n"
    "         every object with its counts and local matrix, and the table counts.\n"
    "         N is the starting material number (default 22000).\n"
    "texture  decodes a compressed texture file and writes its width x height RGB\n"
    "         image as PNG.\n"
    "pack     encodes an image (PNG) as a compressed texture file that the viewer\n"
    "         shows as it is: the inverse of texture. lz (default) writes LZ chunks,\n"
    "         a chunk that would not get smaller stored; --best takes the smallest\n"
    "         parse (slower). zlib writes one zlib stream, stored the plain pixels.\n"
    "         Refused: more pixels than a texture slot holds (202800 bytes, about\n"
    "         256 x 256), or a row (width x 3 bytes) that is not a multiple of 4.\n"
    "         --all packs every *.png of IN_DIR into OUT_DIR, keeping the names,\n"
    "         JOBS at once (default: one per core), and ends with \"N packed, M failed\".\n"
    QMOTOOL_PICTURE_HELP
    "export   writes a model with its textures as glTF 2.0 (.glb: one file; .gltf:\n"
    "         with a .bin and PNG images beside it) or OBJ (.obj, .mtl and PNG\n"
    "         images), in the format OUT's extension names, as the viewer shows it.\n"
    "         Textures: material = polygon material index + N (default 22000), files\n"
    "         in DIR/mat/ (default: the model's own directory). A missing texture is\n"
    "         a warning; its faces keep a material without a texture.\n"
    "         --all exports every *.qmo of GAME_DIR into OUT_DIR (--format, default\n"
    "         glb), JOBS at once (default: the number of cores), with a progress bar\n"
    "         on a terminal, a line per model otherwise, and \"N exported, M failed\"\n"
    "         at the end; the exit status is 1 when any model failed.\n"
    QMOTOOL_IMPORT_HELP
    "\n"
    "Options:\n"
    "  --starting-mat N   material = polygon material index + N names a face's\n"
    "                     texture file (info, render, export, import; default 22000)\n"
    "  --template FILE    import: the model file the export came from\n"
    "  --game-dir DIR     the textures come from DIR/mat/ (render, export; default:\n"
    "                     the model's own directory)\n"
    "  --all              every file of a directory: pack's *.png, export's *.qmo\n"
    "  -j, --jobs JOBS    with --all, that many files at once (default: one per core)\n"
    "  --format FORMAT    export --all's output: glb (default), gltf or obj\n"
    "  --method METHOD    pack's encoding: lz (default), zlib or stored\n"
    "  --best             pack: the smallest LZ parse (slower)\n"
    "  --size W[xH]       render's picture in pixels, each 1 to 4096 (default 220)\n"
    "  --wireframe        render: the faces as lines, as the view's menu\n"
    "  --axes             render: the axes drawn, as the view's menu\n"
    "  --turn X,Y,Z       render: turned by X, Y and Z degrees about those axes\n"
    "  --background B     render: transparent, black (default) or #RRGGBB\n"
    "  --samples N        render: N samples a pixel, 0 (default, off) to 64\n"
    "  -s, --size SIZE    thumbnail: at most SIZE x SIZE pixels, 1 to 4096\n"
    "                     (default 256)\n"
    "  --                 the arguments after it are file names (info, texture,\n"
    "                     pack, export, import)\n"
    "  -h, --help         print this help and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Inputs must be regular files, outputs regular files or new names (a link to one\n"
    "is written through; a pipe, a device or a folder is refused, untouched). Outputs\n"
    "appear whole or not at all, all files of one export together; their folders and\n"
    "names are found in any case, as the game's are. With --all, a second input whose\n"
    "output an earlier one writes fails. export refuses a model with no face to draw.\n"
    "\n"
    "On an error the error text goes to standard error and the exit status is 1;\n"
    "a usage error exits with 2, after one \"qmotool: ...\" line that says what is\n"
    "wrong.\n";

class StdoutSink : public qmo::LineSink {
public:
    void LogLine(const std::string& text) override { std::cout << qmotool::ForTerminal(text, stdout) << '\n'; }
};

int Fail(const std::exception& e) {
    std::cout.flush();
    std::cerr << qmotool::ForTerminal(qmo::MessageOf(e), stderr) << '\n';
    return 1;
}

int Usage(const std::string& problem) {
    std::cout.flush();
    std::cerr << "qmotool: " << problem << '\n' << kUsage;
    return 2;
}

int Info(const std::vector<std::string>& args) {
    int32_t startingMat = qmo::kDefaultStartingMat;
    std::vector<std::string> files;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--starting-mat") {
            startingMat = qmo::StrToInt(qmotool::OptionValue(args, i, a, "a number"));
        } else if (options && a.rfind("--starting-mat=", 0) == 0) {
            startingMat = qmo::StrToInt(a.substr(15));
        } else if (options && a.size() > 1 && a[0] == '-') {
            throw qmotool::UsageError("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 1) throw qmotool::UsageError("info needs one FILE.qmo");
    qmo::RequireRegularInput(files[0]);
    auto store = std::make_unique<qmo::MeshStore>();
    StdoutSink out;
    qmo::LoadMesh(files[0], startingMat, *store, out, qmo::TableBounds::CheckedFirst);
    return 0;
}

int Texture(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& a : args) {
        if (options && a == "--")
            options = false;
        else if (options && a.size() > 1 && a[0] == '-')
            throw qmotool::UsageError("unknown option " + a);
        else
            files.push_back(a);
    }
    if (files.size() != 2) throw qmotool::UsageError("texture needs IN.gct and OUT.png");
    const auto image = qmotool::ReadGctImage(files[0]);
    return image ? qmotool::WritePng(*image, files[1], files[0]) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "qmotool " << qmo::kProgramVersion << " (Mesh Viewer version "
                  << qmo::FormatFloat("0.00", qmo::kMeshViewVersionNumber) << ")\n";
        return 0;
    }
    const std::string cmd = args[0];
    args.erase(args.begin());
    qmo::RemoveStagedFilesOnSignals();
    try {
        if (cmd == "info") return Info(args);
        if (cmd == "texture") return Texture(args);
        if (cmd == "pack") return PackCommand(args);
#ifdef QMOTOOL_PICTURES
        if (cmd == "render") return qmotool::Render(args);
        if (cmd == "thumbnail") return qmotool::Thumbnail(args);
#endif
        if (cmd == "import") return qmo::ImportCommand(args);
        if (cmd == "export") {
            return qmo::ExportCommand(args, std::string("qmotool ") + qmo::kProgramVersion);
        }
    } catch (const qmotool::UsageError& e) {
        return Usage(e.what());
    } catch (const std::exception& e) {
        return Fail(e);
    }
    return Usage("unknown command '" + cmd + "'");
}
