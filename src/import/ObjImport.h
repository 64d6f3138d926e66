#pragma once
// Wavefront OBJ back into the model file's frame: objects ("o"), materials ("usemtl")
// and faces, fanned into triangles. OBJ carries no vertex or polygon numbers of the
// model file: those are rebuilt from geometry.
#include "import/ImportedMesh.h"

#include <string>

namespace qmo {

// Raises an Exception "LABEL: line N: what is wrong" for a line it cannot take.
ImportedMesh ReadObjModel(const std::string& text, const std::string& label);

}  // namespace qmo
