/*
 * Puts numbers together from single bytes by shifts and takes them apart the same way, so the
 * host's alignment and byte order do not matter. The caller must provide the 2 or 4 bytes; no
 * length is checked.
 */
#pragma once
// Loads and stores of the little-endian numbers every file format of the system
// stores, the same on any host byte order.
#include <cstdint>
#include <cstring>
#include <vector>

namespace qmo {

inline uint16_t LoadU16Le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t LoadU32Le(const uint8_t* p) {
    // Widened before the shift: as an int, a top byte of 0x80 or more would be shifted into the
    // sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t LoadI32Le(const uint8_t* p) { return static_cast<int32_t>(LoadU32Le(p)); }

inline float LoadF32Le(const uint8_t* p) {
    const uint32_t bits = LoadU32Le(p);
    float f;
    // Copies the bit pattern; reading the integer through a float pointer would break the aliasing
    // rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void AppendU16Le(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void AppendU32Le(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline uint32_t F32Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline void StoreU32Le(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace qmo
