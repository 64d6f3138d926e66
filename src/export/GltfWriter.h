#pragma once
// The scene as glTF 2.0: one binary ".glb" with its images inside, or a ".gltf" with
// one ".bin" and the PNG images beside it. Written with tinygltf.
#include "export/ExportScene.h"
#include "export/OutputFiles.h"

#include <string>
#include <vector>

namespace qmo {

// The ".glb" file's bytes.
// `pngs`: EncodeShownImages of the scene.
std::vector<uint8_t> GlbBytes(const ExportScene& scene, const EncodedImages& pngs, const std::string& generator);

// OUT.gltf, OUT.bin and one PNG per image (SideFiles.h names them) in OUT's directory.
void WriteGltfFiles(const ExportScene& scene, const EncodedImages& pngs, const std::string& outPath,
                    const std::string& generator);

// Names are 8-bit text from the game's files; JSON wants UTF-8 (Latin-1 otherwise).
std::string Utf8Name(const std::string& name);

}  // namespace qmo
