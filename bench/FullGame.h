#pragma once
// The full-capacity textured game directory the benchmarks measure: one model (a
// ball) that fills FACE (2049 faces) over 32 materials, each with a 256 x 256 LZ texture of the
// kinds games have (gradients, noise, checkers, rings, flat areas).
#include <string>

namespace bench {

constexpr int kFullGameMaterials = 32;
constexpr int kFullGameFirstMaterial = 22000;  // the default starting material number
constexpr const char kFullGameModel[] = "full.qmo";

// Writes dir + kFullGameModel and dir + "mat/" with its textures; `dir` ends in '/'.
void WriteFullTexturedGame(const std::string& dir);

}  // namespace bench
