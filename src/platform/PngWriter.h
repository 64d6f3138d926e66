#pragma once
// PNG files from 8-bit RGB or RGBA rows, written with libpng at settings chosen for
// speed: each row's filter chosen from two ("Up" and "Sub") instead of libpng's
// search over all five, and zlib's fastest level. No display.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmo {

struct PngPixels {
    const uint8_t* data = nullptr;  // the top row first
    int width = 0;
    int height = 0;
    int channels = 3;   // 3: RGB, 4: RGBA
    size_t stride = 0;  // bytes from one row to the next; 0: width * channels
};

// The PNG file's bytes. Raises an Exception when the image cannot be encoded: no
// pixels, a channel count other than 3 and 4, or what libpng refuses (a side past
// 1,000,000 pixels).
std::vector<uint8_t> EncodePngBytes(const PngPixels& pixels);

}  // namespace qmo
