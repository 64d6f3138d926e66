#pragma once
// The sample game's textures, painted in code: 256 x 256 RGB images that tile
// seamlessly left to right and top to bottom where a model wraps them.
#include <QImage>

#include <cstdint>
#include <vector>

namespace sample {

constexpr int kTextureSize = 256;

// Rows of kTextureSize x 3 bytes, red, green, blue, the first row at the top.
struct RgbImage {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(kTextureSize * kTextureSize * 3);
    void Set(int x, int y, float r, float g, float b);  // components 0..1, clamped
};

RgbImage Planks();   // vertical wooden planks with grain, gaps and nails
RgbImage Plates();   // steel plates with seams and rivet rows
RgbImage Stone();    // grey-brown rock with cracks and pits
RgbImage Emblem();   // a painted badge: a gold compass star on a red disc
RgbImage Canvas();   // weathered fabric, panels sewn along the rows
RgbImage Stripes();  // red and cream paint in stripes, chipped
RgbImage Glass();    // a row of window panes in dark frames

// The banner's bitmap: its cloth in columns 0..223, a wooden strip for the pole and
// the bar in columns 224..255.
QImage BannerBitmap();
constexpr int kBannerClothColumns = 224;

}  // namespace sample
