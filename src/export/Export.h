#pragma once
// One model file to glTF (".glb", ".gltf") or OBJ with its textures, looked up and
// mapped exactly as the viewer shows them. No display, no GL.
#include "export/ExportFormats.h"
#include "export/ModelTextures.h"
#include "mesh/MeshStore.h"

#include <string>

namespace qmo {

struct ExportOptions {
    MaterialNumber startingMat = kDefaultStartingMat;  // the viewer's default "Starting MAT:"
    std::string gameDir;                 // the textures are in its "mat/"; empty: the model's directory
    std::string generator;               // the asset's generator, "qmotool <version>"
    int pngThreads = 0;                  // threads that decode the textures and encode the images; 0: one per core
};

// Reads the model, decodes each texture once and writes the files. Warnings go to
// `warn`; errors (the reader's, the decompressor's, a file that cannot be written)
// are raised, and no file is left under a final name that was not written whole.
void ExportModel(const std::string& modelPath, const std::string& outPath, ExportFormat format,
                 const ExportOptions& options, const TextSink& warn);

// The directory the model's textures are looked up in: DIR + "/mat/".
std::string MaterialDirFor(const std::string& modelPath, const std::string& gameDir);

}  // namespace qmo
