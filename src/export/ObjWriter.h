#pragma once
// The scene as Wavefront OBJ: OUT.obj, OUT.mtl and the PNG images beside them, in the
// same frame as the glTF export. OBJ's texture v counts from the image's bottom row.
#include "export/ExportScene.h"
#include "export/OutputFiles.h"

#include <string>

namespace qmo {

// `pngs`: EncodeShownImages of the scene.
void WriteObjFiles(const ExportScene& scene, const EncodedImages& pngs, const std::string& outPath,
                   const std::string& generator);

}  // namespace qmo
