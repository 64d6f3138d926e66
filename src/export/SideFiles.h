#pragma once
// Names for the images a ".gltf" or ".obj" export writes beside OUT, chosen so that no
// export replaces a file another one still uses: "<OUT's stem>.<material>.png", and
// where that name holds other bytes, the first free "<OUT's stem>.<material>-N.png".
// A file that holds the same bytes already is used as it is. OUT's stem keeps only
// letters, digits and ".", "_", "-", "~" there (the rest become "_"), so that the name
// needs no escape as a URI or in an MTL file.
#include "export/ExportScene.h"
#include "export/OutputFiles.h"

#include <string>
#include <vector>

namespace qmo {

struct SideImage {
    std::string name;    // the file's name in OUT's directory; empty for an image no material shows
    bool write = false;  // false: a file of that name holds these bytes already
};

// One per scene image. `dir` ends with "/".
std::vector<SideImage> PlaceSideImages(const std::string& dir, const std::string& outStem, const ExportScene& scene,
                                       const EncodedImages& pngs);

// The images' files that must be written, as SaveBytes takes them.
void SaveSideImages(const std::string& dir, const std::vector<SideImage>& names, const EncodedImages& pngs);

}  // namespace qmo
