#pragma once
// The images a model's faces show in the viewer, decoded once each, without GL: the
// texture source and slot rules of the texture set, the decoded 8-bit ".gct" images
// (first row first, as uploaded) and the bitmap's transposed 256 x 256 fill.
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
    std::vector<uint8_t> rgb;  // width * 3 bytes a row, no padding; row 0 is texture row t = 0
    bool nearest = false;      // the bitmap texture samples nearest, the ".gct" slots linear
};

struct FaceImages {
    std::vector<TextureImage> images;
    std::vector<int> faceImage;  // per FACE record: index into images, or -1 for no texture
};

// Warnings (a missing file, an image too large for a slot, a wrong magic) go to `warn`;
// a texture that cannot be read raises the reader's error.
FaceImages LoadFaceImages(const MeshStore& store, const std::string& materialDir, const FileExistsTest& exists,
                          const TextSink& warn);

// The bitmap as the bitmap texture holds it: texel row a, column b is the bitmap's
// pixel (a, b); positions outside it are black.
TextureImage BitmapTextureImage(const std::string& path, const std::string& stem);

}  // namespace qmo
