/*
 * Measures the box around the corners of the drawable faces and derives from its longest side the
 * scale that makes that side 2 units long.
 */
#include "mesh/Fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qmo {

FaceBounds BoundsOfFaces(const MeshStore& s) {
    constexpr float kMax = std::numeric_limits<float>::max();
    // Starts inside out, so the first corner replaces both limits.
    float lo[3] = {kMax, kMax, kMax};
    float hi[3] = {-kMax, -kMax, -kMax};
    bool any = false;
    for (int32_t i = 0; i < s.face.Count(); ++i) {
        if (!s.FaceDrawable(i)) continue;  // an index outside the filled tables is never followed
        const FaceRecord& f = s.face[i];
        for (int32_t k = 0; k < f.fvrtCount; ++k) {
            const Vec3& p = s.vert[s.fvrt[f.firstFvrt + k].vertexIndex];
            const float c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
            any = true;
        }
    }
    if (!any) return {};
    return {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, true};
}

std::optional<float> FitScale(const MeshStore& store) {
    const FaceBounds b = BoundsOfFaces(store);
    if (!b.any) return std::nullopt;
    const float extent = std::max({b.hi.x - b.lo.x, b.hi.y - b.lo.y, b.hi.z - b.lo.z});
    // An extent of 4 gives 0.5. An extent of 0 gives infinity and an infinite one gives 0; the
    // test below refuses both.
    const float factor = 2.0f / extent;
    if (!std::isfinite(factor) || !(factor > 0)) return std::nullopt;
    return factor;
}

}  // namespace qmo
