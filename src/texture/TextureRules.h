#pragma once
// The texture set's rules without GL: which file textures a model, which materials get
// the 32 slots and in what order, and which slot's texture each face is drawn with.
// The viewer's texture set, the offscreen renderer and the exporter all follow them.
#include "mesh/MeshStore.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qmo {

constexpr int kTextureSlots = 32;

// "Starting MAT:" unless told otherwise: material = polygon material index + this.
constexpr MaterialNumber kDefaultStartingMat = 22000;

// A game's textures lie in its "mat/" folder: the viewer's directory field, taken as
// typed, followed by this.
constexpr const char* kMaterialFolder = "mat/";

// The tools' game directory: "mat/" under `gameDir`, a separator put between when it
// ends without one; "mat/" alone for an empty `gameDir`.
std::string MaterialDirIn(std::string gameDir);

using FileExistsTest = std::function<bool(const std::string&)>;

// materialDir + the material's eight-digit stem + extension (".gct" or ".bmp").
std::string TextureFileName(const std::string& materialDir, MaterialNumber material, const char* extension);

enum class TextureSourceKind {
    Compressed,  // the ".gct" files of every material, one slot each
    Bitmap,      // the first material's ".bmp" textures every face
    None,        // neither: the view switches to wireframe
};

struct TextureSource {
    TextureSourceKind kind;
    std::string path;  // the ".gct" or ".bmp" taken; for None the ".bmp" that was not found
};

// The source for a model whose first face has `firstMaterial`.
TextureSource ChooseTextureSource(const std::string& materialDir, MaterialNumber firstMaterial,
                                  const FileExistsTest& exists);

// The materials of the slots: the first face's material in slot 0, then every other
// material in the order of its first use; materials past the 32nd get no slot.
struct SlotPlan {
    std::array<MaterialNumber, kTextureSlots> material {};
    int count = 0;

    // The highest slot holding the material, or -1.
    int Find(MaterialNumber m) const;
    // Faces are bound one by one only when there is more than one slot.
    bool MultiTexture() const { return count > 1; }
};

SlotPlan AssignTextureSlots(const MeshStore& store);  // no slots for an empty FACE table

// The per-face bind: a face whose material is the one bound last binds nothing; one
// whose material has no slot keeps the texture bound before it. Reset when the set is
// rebuilt, so that the first face drawn after it binds its own texture.
class MaterialBinder {
public:
    void Reset() { valid_ = false; }
    // The slot to bind before drawing a face of `material`, or -1 to leave the binding.
    int Bind(MaterialNumber material, const SlotPlan& plan);
    MaterialNumber Bound() const { return bound_; }

private:
    MaterialNumber bound_ = 0;
    bool valid_ = false;
};

// No slot's texture: what a face shows when nothing of the set is bound.
constexpr int kNoSlot = -1;

// The slot whose texture each face (by FACE index) shows in the settled picture, that
// is from the second frame after the set was built on: faces drawn last to first,
// bound one by one when the plan has several slots. `leftBound` is the slot the upload
// left bound (the last one uploaded), or kNoSlot. Faces that are not drawn get kNoSlot.
// The first frame differs only for faces before the first bind whose material has no
// slot; from the second frame on every frame is this one.
std::vector<int> ShownFaceSlots(const MeshStore& store, const SlotPlan& plan, int leftBound);

}  // namespace qmo
