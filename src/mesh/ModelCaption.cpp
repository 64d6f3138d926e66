/*
 * Counts are read from the store at call time, so call it after the load.
 */
#include "mesh/ModelCaption.h"

namespace qmo {

std::string ModelCaption(const MeshStore& store) {
    return "Model Viewer: " + std::to_string(store.face.Count()) + " faces, " + std::to_string(store.vert.Count()) +
           " vertices";
}

}  // namespace qmo
