#pragma once
// qmotool import: a glTF or OBJ model, as the export wrote it or as another tool left
// it, written as a model file ("*.qmo"). No display, no GL.
#include "mesh/MeshStore.h"
#include "platform/LineSink.h"
#include "texture/TextureRules.h"

#include <string>

namespace qmo {

struct ImportOptions {
    MaterialNumber startingMat = kDefaultStartingMat;
    std::string templatePath;  // the model file the export came from; empty: none
};

// By the input's extension (".glb", ".gltf", ".obj", any case); refuses anything else,
// an output that is the input or the template, and a model the viewer cannot hold.
// OUT is written whole under a temporary name and renamed into place.
void ImportModel(const std::string& inPath, const std::string& outPath, const ImportOptions& options,
                 LineSink& account);

// "Save as QMO": the store's model (ModelFileFromStore) written to `outPath` as ImportModel writes.
void SaveStoreAsModel(const MeshStore& store, MaterialNumber startingMat, const std::string& loadedPath,
                      const std::string& outPath);

}  // namespace qmo
