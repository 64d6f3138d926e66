#pragma once
// The fit of a freshly loaded model: the scale that brings its longest extent to the
// view cube's 2 units. Pure arithmetic over the store, shared by the view, the
// offscreen renderer and the exporter.
#include "mesh/MeshStore.h"

#include <optional>

namespace qmo {

// The box around the corners of every drawable face; vertices no face uses do not count.
struct FaceBounds {
    Vec3 lo {0, 0, 0};
    Vec3 hi {0, 0, 0};
    bool any = false;  // false when no drawable face has a corner
};

FaceBounds BoundsOfFaces(const MeshStore& store);

// 2 / the largest extent, or nothing when there is no finite positive scale: no
// corners, a single point, or coordinates that are not finite. The view then leaves
// its matrix unscaled.
std::optional<float> FitScale(const MeshStore& store);

}  // namespace qmo
