#pragma once
// An imported model as a model file: objects matched to the template's by name,
// vertices, normals and polygons to its records by the numbers the export recorded or
// by geometry, the template's uninterpreted bytes kept where they match. Refuses a
// model the viewer cannot hold. No display, no GL.
#include "import/ImportedMesh.h"
#include "mesh/MeshStore.h"
#include "mesh/ModelWriter.h"
#include "platform/LineSink.h"

namespace qmo {

// `templ` may be null. The account (what went where) goes to `account`.
ModelFile BuildModelFile(const ImportedMesh& mesh, const ModelFile* templ, MaterialNumber startingMat,
                         LineSink& account);

// The material number a name the export gives encodes: "mat_00022005", "00022005" or
// either with "_" and more or ".001" after it; false for any other name.
bool ExportMaterialNumber(const std::string& name, MaterialNumber& number);

}  // namespace qmo
