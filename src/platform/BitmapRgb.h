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

}  // namespace qmo
