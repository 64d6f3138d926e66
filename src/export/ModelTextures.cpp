#include "export/ModelTextures.h"

#include "platform/Exceptions.h"

#include "mesh/MaterialName.h"
#include "platform/Bitmap.h"
#include "texture/GctFile.h"
#include "texture/GctImage.h"

#include <cstring>

namespace qmo {

TextureImage BitmapTextureImage(const std::string& path, const std::string& stem) {
    Bitmap bitmap;
    bitmap.LoadFromFile(path);
    constexpr int kSize = 256;
    TextureImage img {stem, kSize, kSize, std::vector<uint8_t>(kSize * kSize * 3), true};
    for (int a = 0; a < kSize; ++a)
        for (int b = 0; b < kSize; ++b) {
            const int32_t c = bitmap.Pixel(a, b);
            if (c < 0) continue;  // outside the bitmap: clamped to black when uploaded
            uint8_t* p = &img.rgb[static_cast<size_t>((a * kSize + b) * 3)];
            p[0] = static_cast<uint8_t>(c & 0xFF);
            p[1] = static_cast<uint8_t>((c >> 8) & 0xFF);
            p[2] = static_cast<uint8_t>((c >> 16) & 0xFF);
        }
    return img;
}

namespace {

// The slot's image when its file exists and fits, as the upload reads it.
bool ReadSlotImage(const std::string& path, const std::string& stem, std::vector<uint8_t>& scratch,
                   TextureImage& out, const TextSink& warn) {
    GctImageShape shape;
    try {
        shape = ReadGctImage(path, scratch.data(), [&](const std::string& magic) {
            warn(path + ": not a texture file (it starts with \"" + magic + "\"); read as one all the same");
        });
    } catch (const std::exception& e) {
        throw TextureReadError(path, e);
    }
    if (!shape.fits) {
        warn(path + ": an image of " + std::to_string(shape.width) + " x " + std::to_string(shape.height) +
             " pixels does not fit a texture slot; skipped");
        return false;
    }
    const size_t row = shape.RowBytes();
    out = {stem, shape.width, shape.height, std::vector<uint8_t>(row * static_cast<size_t>(shape.height)), false};
    for (int32_t y = 0; y < shape.height; ++y)
        std::memcpy(&out.rgb[row * static_cast<size_t>(y)], &scratch[shape.stride * static_cast<size_t>(y)], row);
    return true;
}

}  // namespace

FaceImages LoadFaceImages(const MeshStore& store, const std::string& materialDir, const FileExistsTest& exists,
                          const TextSink& warn) {
    FaceImages result;
    result.faceImage.assign(static_cast<size_t>(store.face.Count()), -1);
    if (store.face.Count() == 0) return result;
    const MaterialNumber first = store.face[0].material;
    const TextureSource source = ChooseTextureSource(materialDir, first, exists);
    if (source.kind == TextureSourceKind::None) {
        warn(TextureFileName(materialDir, first, ".gct") + " not found, nor " + source.path +
             ": the model has no texture");
        return result;
    }
    if (source.kind == TextureSourceKind::Bitmap) {
        result.images.push_back(BitmapTextureImage(source.path, MaterialFileStem(first)));
        for (int32_t i = 0; i < store.face.Count(); ++i)
            if (store.FaceDrawable(i)) result.faceImage[static_cast<size_t>(i)] = 0;
        return result;
    }
    const SlotPlan plan = AssignTextureSlots(store);
    std::vector<int> slotImage(static_cast<size_t>(plan.count), -1);
    std::vector<uint8_t> scratch(kTexturePixelBytes);
    int leftBound = kNoSlot;
    for (int i = 0; i < plan.count; ++i) {
        const MaterialNumber m = plan.material[static_cast<size_t>(i)];
        const std::string path = TextureFileName(materialDir, m, ".gct");
        if (!exists(path)) {
            warn(path + " not found: material " + std::to_string(m) + " has no texture");
            continue;
        }
        TextureImage img;
        if (!ReadSlotImage(path, MaterialFileStem(m), scratch, img, warn)) continue;
        slotImage[static_cast<size_t>(i)] = static_cast<int>(result.images.size());
        result.images.push_back(std::move(img));
        leftBound = i;  // the upload loop leaves the last uploaded texture bound
    }
    const std::vector<int> shown = ShownFaceSlots(store, plan, leftBound);
    for (size_t f = 0; f < shown.size(); ++f)
        if (shown[f] != kNoSlot) result.faceImage[f] = slotImage[static_cast<size_t>(shown[f])];
    return result;
}

}  // namespace qmo
