#pragma once
// Wavefront OBJ back into the model file's frame: objects ("o"), materials ("usemtl")
// and faces, fanned into triangles. OBJ carries no vertex or polygon numbers of the
// model file: those are rebuilt from geometry. Of its material libraries ("mtllib")
// only the export's bitmap lines are read, so that a bitmap's uvs come back exactly.
#include "import/ImportedMesh.h"

#include <functional>
#include <optional>
#include <string>

namespace qmo {

// The text of a material library the OBJ names, none where it cannot be read.
using MtlSource = std::function<std::optional<std::string>(const std::string& name)>;

// Raises an Exception "LABEL: line N: what is wrong" for a line it cannot take.
ImportedMesh ReadObjModel(const std::string& text, const std::string& label, const MtlSource& mtl = {});

}  // namespace qmo
