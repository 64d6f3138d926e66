#pragma once
// A bitmap's colour as the bitmap texture's float texel.
#include <cstdint>

namespace qmo {

struct UnpackedColor {
    float red, green, blue, alpha;
};

// 0x00BBGGRR to floats; -1 (a position outside the bitmap) gives red -1/255, alpha 1.
UnpackedColor GlUnpackColor(int32_t value);

}  // namespace qmo
