#pragma once
// glTF 2.0 (".glb" and ".gltf") back into the model file's frame: the inverse of the
// export's. Every accessor is checked against its buffer before it is read.
#include "import/ImportedMesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

struct GltfSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool binary = false;   // ".glb"
    std::string baseDir;   // where a ".gltf" finds its buffers; empty: no files are read
    std::string label;     // the input's name in messages
};

// Raises an Exception "LABEL: what is wrong" for a file it cannot take.
ImportedMesh ReadGltfModel(const GltfSource& source);

}  // namespace qmo
