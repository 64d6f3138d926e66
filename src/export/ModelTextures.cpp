/*
 * Gives each face of a model an index into a list of decoded images, or -1. One bitmap can serve
 * all drawable faces; otherwise the material slots are decoded in parallel, each into its own Slot
 * record, and a serial pass then merges the records in slot order. That pass alone appends to the
 * result and calls the caller's warn for the slots, so neither needs a lock.
 */
#include "export/ModelTextures.h"

#include "export/Parallel.h"
#include "platform/Exceptions.h"
#include "mesh/MaterialName.h"
#include "platform/BitmapRgb.h"
#include "texture/GctFile.h"
#include "texture/GctImage.h"

#include <cstring>
#include <exception>
#include <optional>
#include <utility>

namespace qmo {

TextureImage BitmapTextureImage(const std::string& path, const std::string& stem) {
    BitmapRgb bitmap = ReadBitmapRgb(path);
    return {stem, bitmap.width, bitmap.height, std::move(bitmap.rgb), true, true, {}};
}

namespace {

// The slot's image when its file exists and fits, as the upload reads it.
bool ReadSlotImage(const std::string& path, const std::string& stem, std::vector<uint8_t>& scratch,
                   TextureImage& out, const TextSink& warn) {
    GctImageShape shape;
    try {
        // The callback only warns about a wrong magic; decoding goes on, and the shape returned
        // still decides whether the image is used.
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
    out = {stem, shape.width, shape.height, std::vector<uint8_t>(row * static_cast<size_t>(shape.height)), false, false, {}};
    // Rows lie shape.stride bytes apart in scratch but must be packed in TextureImage, so they are
    // copied one by one at two different steps.
    for (int32_t y = 0; y < shape.height; ++y)
        std::memcpy(&out.rgb[row * static_cast<size_t>(y)], &scratch[shape.stride * static_cast<size_t>(y)], row);
    return true;
}

}  // namespace

FaceImages LoadFaceImages(const MeshStore& store, const std::string& materialDir, const FileExistsTest& exists,
                          const TextSink& warn, int threads, const ImageStep& decoded) {
    FaceImages result;
    // Every face starts without a texture, so the early returns below and the faces skipped later
    // need no further marking.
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
        if (decoded) decoded(result.images.back());
        // Faces that are not drawable keep -1 even though the model has an image.
        for (int32_t i = 0; i < store.face.Count(); ++i)
            if (store.FaceDrawable(i)) result.faceImage[static_cast<size_t>(i)] = 0;
        return result;
    }
    const SlotPlan plan = AssignTextureSlots(store);
    // Each slot decoded on its own thread; the warnings and a failure come in slot
    // order, as one thread would give them.
    struct Slot {
        std::optional<TextureImage> image;
        std::vector<std::string> warnings;
        std::exception_ptr error;
    };
    std::vector<Slot> slots(static_cast<size_t>(plan.count));
    ParallelFor(slots.size(), threads, [&](size_t i) {
        Slot& slot = slots[i];
        const MaterialNumber m = plan.material[i];
        const std::string path = TextureFileName(materialDir, m, ".gct");
        auto note = [&](const std::string& w) { slot.warnings.push_back(w); };
        try {
            if (!exists(path)) return note(path + " not found: material " + std::to_string(m) + " has no texture");
            // Each step has its own buffer, since several threads decode at the same time.
            std::vector<uint8_t> scratch(kTexturePixelBytes);
            TextureImage img;
            if (!ReadSlotImage(path, MaterialFileStem(m), scratch, img, note)) return;
            // Runs before the image is moved into the slot, so whatever the callback adds, such as
            // the PNG bytes, travels with it.
            if (decoded) decoded(img);
            slot.image = std::move(img);
        } catch (...) {
            // Kept here rather than left to ParallelFor, which would rethrow before any of the
            // collected warnings had been passed on.
            slot.error = std::current_exception();
        }
    });
    // Slot numbers and image indices drift apart once a slot yields no image: with three slots and
    // the second file missing, slotImage becomes {0, -1, 1} and leftBound 2.
    std::vector<int> slotImage(slots.size(), -1);
    int leftBound = kNoSlot;
    for (size_t i = 0; i < slots.size(); ++i) {
        for (const std::string& w : slots[i].warnings) warn(w);
        // The slot's own warnings and those of lower slots are out by now; those of higher slots
        // are dropped.
        if (slots[i].error) std::rethrow_exception(slots[i].error);
        if (!slots[i].image) continue;
        slotImage[i] = static_cast<int>(result.images.size());
        result.images.push_back(std::move(*slots[i].image));
        leftBound = static_cast<int>(i);  // the upload loop leaves the last uploaded texture bound
    }
    const std::vector<int> shown = ShownFaceSlots(store, plan, leftBound);
    // A face whose slot yielded no image gets -1 through slotImage, the same as a face without a
    // slot.
    for (size_t f = 0; f < shown.size(); ++f)
        if (shown[f] != kNoSlot) result.faceImage[f] = slotImage[static_cast<size_t>(shown[f])];
    return result;
}

}  // namespace qmo
