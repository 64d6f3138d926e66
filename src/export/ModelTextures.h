#pragma once
// The images a model's faces show in the viewer, decoded once each, without GL: the
// texture source and slot rules of the texture set, the decoded 8-bit ".gct" images
// (first row first, as uploaded) and the bitmap as its file holds it.
#include "mesh/MeshStore.h"
#include "platform/LineSink.h"
#include "texture/TextureRules.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qmo {

struct TextureImage {
    std::string stem;  // the material's eight-digit stem: names the image file
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * 3 bytes a row, no padding, the top row first
    bool nearest = false;      // the bitmap texture samples nearest, the ".gct" slots linear
    // False: row y is texture row t = y. True, a bitmap: the viewer's 256 x 256 texture
    // holds it transposed (texel row t, column s is the pixel x = t, y = s), so texture
    // coordinates swap to reach this image.
    bool transposed = false;
    std::vector<uint8_t> png;  // its PNG file, where LoadFaceImages' caller had it made
};

// The bitmap texture's side in texels: a bitmap fills it from its top left corner.
constexpr int kBitmapTextureSize = 256;

struct FaceImages {
    std::vector<TextureImage> images;
    std::vector<int> faceImage;  // per FACE record: index into images, or -1 for no texture
};

// Warnings (a missing file, an image too large for a slot, a wrong magic) go to `warn`;
// a texture that cannot be read raises the reader's error. The textures are decoded
// on up to `threads` threads (0: one per core), and `decoded` runs on each image on the
// thread that decoded it (the export encodes it there); `exists` must allow calls
// from several threads.
using ImageStep = std::function<void(TextureImage&)>;
FaceImages LoadFaceImages(const MeshStore& store, const std::string& materialDir, const FileExistsTest& exists,
                          const TextSink& warn, int threads = 1, const ImageStep& decoded = {});

// The bitmap's pixels as its file holds them, the top row first.
TextureImage BitmapTextureImage(const std::string& path, const std::string& stem);

}  // namespace qmo
