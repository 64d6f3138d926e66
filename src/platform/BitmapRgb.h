#pragma once
// A ".bmp" file's pixels as Bitmap reads them, for callers that want the rows and not
// QtGui: the program links the reader, qmo_bitmap's own or one that reaches it (qmotool
// loads its QtGui part only when a command needs it).
#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

struct BitmapRgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // R, G, B a pixel, width * 3 bytes a row, the top row first
};

// Raises EBitmapError as Bitmap::LoadFromFile does.
BitmapRgb ReadBitmapRgb(const std::string& systemPath);

// As Bitmap::Pixel: 0x00BBGGRR, or -1 for a position outside the image.
inline int32_t PixelOf(const BitmapRgb& b, int x, int y) {
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return -1;
    const uint8_t* p = &b.rgb[(size_t(y) * size_t(b.width) + size_t(x)) * 3];
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16);
}

}  // namespace qmo
