#pragma once
// A bitmap file read as BMP, pixel by pixel.
#include <cstdint>
#include <memory>
#include <string>

class QImage;

namespace qmo {

class Bitmap {
public:
    Bitmap();
    ~Bitmap();
    // Raises EBitmapError when the file cannot be opened or is not a readable BMP.
    void LoadFromFile(const std::string& systemPath);
    int Width() const;
    int Height() const;
    // 0x00BBGGRR, or -1 for a position outside the image.
    int32_t Pixel(int x, int y) const;

private:
    std::unique_ptr<QImage> image_;
};

}  // namespace qmo
