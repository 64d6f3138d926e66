/*
 * Decides texture files and slots from the mesh's face materials. AssignTextureSlots builds the
 * plan, MaterialBinder looks slots up in it while remembering the last material, and
 * ShownFaceSlots replays drawing with both to predict each face's texture.
 */
#include "texture/TextureRules.h"

#include "mesh/MaterialName.h"

namespace qmo {

std::string MaterialDirIn(std::string gameDir) {
    if (!gameDir.empty() && gameDir.back() != '/' && gameDir.back() != '\\') gameDir.push_back('/');
    return gameDir + kMaterialFolder;
}

std::string TextureFileName(const std::string& materialDir, MaterialNumber material, const char* extension) {
    return materialDir + MaterialFileStem(material) + extension;
}

TextureSource ChooseTextureSource(const std::string& materialDir, MaterialNumber firstMaterial,
                                  const FileExistsTest& exists) {
    std::string path = TextureFileName(materialDir, firstMaterial, ".gct");
    if (exists(path)) return {TextureSourceKind::Compressed, path};
    // The path is reused, so a None result carries the bitmap name.
    path = TextureFileName(materialDir, firstMaterial, ".bmp");
    if (exists(path)) return {TextureSourceKind::Bitmap, path};
    return {TextureSourceKind::None, path};
}

int SlotPlan::Find(MaterialNumber m) const {
    for (int i = count - 1; i >= 0; --i)
        if (material[static_cast<size_t>(i)] == m) return i;
    return -1;
}

SlotPlan AssignTextureSlots(const MeshStore& store) {
    SlotPlan plan;
    if (store.face.Count() == 0) return plan;
    plan.material[0] = store.face[0].material;
    plan.count = 1;
    // Face materials 5, 7, 5, 9 give slots 5, 7, 9. The scan ends once all slots are taken.
    for (int32_t f = 0; f < store.face.Count() && plan.count < kTextureSlots; ++f) {
        const MaterialNumber m = store.face[f].material;
        if (plan.Find(m) < 0) plan.material[static_cast<size_t>(plan.count++)] = m;
    }
    return plan;
}

int MaterialBinder::Bind(MaterialNumber material, const SlotPlan& plan) {
    if (valid_ && material == bound_) return -1;
    // Recorded even when the material has no slot, so returning to the earlier material looks its
    // slot up again.
    bound_ = material;
    valid_ = true;
    return plan.Find(material);
}

std::vector<int> ShownFaceSlots(const MeshStore& store, const SlotPlan& plan, int leftBound) {
    std::vector<int> shown(static_cast<size_t>(store.face.Count()), kNoSlot);
    MaterialBinder binder;
    int bound = leftBound;
    // The first frame leaves the binding that the second and every later one start from.
    for (int frame = 0; frame < 2; ++frame) {
        // Binder and binding carry over between frames. If the last face has no slot and face 0 is
        // drawn, the first pass gives it leftBound; the second overwrites that with slot 0, left
        // by face 0.
        for (int32_t i = store.face.Count() - 1; i >= 0; --i) {
            if (!store.FaceDrawable(i)) continue;
            if (plan.MultiTexture()) {
                const int slot = binder.Bind(store.face[i].material, plan);
                if (slot >= 0) bound = slot;
            }
            shown[static_cast<size_t>(i)] = bound;
        }
    }
    return shown;
}

}  // namespace qmo
