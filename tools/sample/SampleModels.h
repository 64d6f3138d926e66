#pragma once
// The sample game's models, built in code. Each is centred on its origin and stays
// within the sphere whose diameter is its longest extent, so that the viewer's fit
// (longest extent to the view, about the origin) keeps it whole at every turn.
#include "mesh/ModelWriter.h"

#include <string>
#include <vector>

namespace sample {

// The game's shared material table: a polygon's material index is its place here,
// so material 22000 + i names the texture file of entry i.
enum Material : uint16_t { kPlanks, kPlates, kStone, kEmblem, kCanvas, kStripes, kGlass, kBanner, kBrass };
const std::vector<std::string>& MaterialNames();

qmo::ModelFile Airship();   // envelope, fins, gondola, engines: six materials
qmo::ModelFile Asteroid();  // a lumpy rock of 1,984 faces
qmo::ModelFile Barrel();    // staves, hoops and heads
qmo::ModelFile Banner();    // a flag on a pole and cross-bar, all from one bitmap
qmo::ModelFile Helm();      // a ship's wheel whose material has no texture file

}  // namespace sample
