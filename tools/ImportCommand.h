/*
 * Keeps the usage and help texts of import as macros that expand to string literals, so that they
 * can be joined to neighbouring literals or put in a static table, and declares a function that
 * takes the arguments as plain strings and returns an int. Each text line carries its own "\n",
 * since adjacent literals are joined with nothing between them.
 */
#pragma once
// qmotool import: a glTF or OBJ model back into a model file.
#include <string>
#include <vector>

#define QMOTOOL_IMPORT_USAGE \
    "       qmotool import [--template ORIGINAL.qmo] [--starting-mat N] IN.glb|IN.gltf|IN.obj OUT.qmo\n"
#define QMOTOOL_IMPORT_HELP \
    "import   writes a glTF (.glb, .gltf) or OBJ model as a model file: the inverse\n" \
    "         of export. Materials named as export names them (mat_00022005 or\n" \
    "         00022005) give the polygon material index (number - N); any other\n" \
    "         material takes the next free index, and the account printed says\n" \
    "         which got what. Objects by name (at most 32 bytes). Refused, and\n" \
    "         nothing written: more than 2049 vertices, 2049 normals or 2049\n" \
    "         polygons, or more than 32 textured materials. The game may rely on\n" \
    "         bytes the viewer ignores: give the exported model as ORIGINAL.qmo and\n" \
    "         they are taken from it where objects, vertices and polygons match\n" \
    "         (else they are zero); an unchanged export comes back byte for byte.\n"

namespace qmo {

int ImportCommand(const std::vector<std::string>& args);

}  // namespace qmo
