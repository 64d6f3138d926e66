#include "texture/TexelColor.h"

namespace qmo {

UnpackedColor GlUnpackColor(int32_t c) {
    // Truncating division and remainder, as the colour arithmetic was defined.
    return {static_cast<float>((c % 256) / 255.0), static_cast<float>(((c % 65536) / 256) / 255.0),
            static_cast<float>((c / 65536) / 255.0), 1.0f};
}

}  // namespace qmo
