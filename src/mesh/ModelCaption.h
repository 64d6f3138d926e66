#pragma once
#include "mesh/MeshStore.h"

#include <string>

namespace qmo {

// "Model Viewer: N faces, M vertices": the view's caption once a model is in the store
// (the frame drawing adds the frame rate to it).
std::string ModelCaption(const MeshStore& store);

}  // namespace qmo
