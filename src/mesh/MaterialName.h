#pragma once
#include <cstdint>
#include <string>

namespace qmo {

// The decimal text of a material number with "0" put in front until it is at least
// eight characters long: 22005 -> "00022005", -5 -> "000000-5"; longer texts stay whole.
inline std::string MaterialFileStem(int32_t material) {
    std::string text = std::to_string(material);
    if (text.size() < 8) text.insert(0, 8 - text.size(), '0');
    return text;
}

// Material numbers add in 32-bit arithmetic that wraps, as the game's own tools do.
inline int32_t AddMaterial(int32_t base, uint32_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(base) + offset);
}

}  // namespace qmo
