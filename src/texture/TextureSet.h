#pragma once
// The textures of the model in the store: the ".gct" files of all its materials in 32
// fixed slots, or the bitmap fallback, bound face by face when there are several.
// Which file, which slot and which binding follow the GL-free rules of TextureRules.h.
// Runs on the main thread with the view's GL context current.
#include "mesh/MeshStore.h"
#include "platform/LineSink.h"
#include "texture/GctFile.h"
#include "texture/GlTexture.h"
#include "texture/TextureRules.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace qmo {

// What the texture set needs of the view that holds it.
class TextureHost {
public:
    virtual ~TextureHost() = default;
    virtual const MeshStore& Store() const = 0;
    virtual const std::string& MaterialDirectory() const = 0;
    virtual bool WireframeChecked() const = 0;
    virtual void SwitchToWireframe() = 0;  // the wireframe item's click: ticks it and draws a frame
    virtual std::string Caption() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual LineSink& Log() = 0;  // where the set writes its log lines
    // A message box; frames may be drawn while it is open, so the host makes its
    // context current again before returning.
    virtual void ShowMessageBox(const std::string& text) = 0;
};

struct TextureSlot {
    uint8_t pixels[kTexturePixelBytes];
    int32_t width;
    int32_t height;
    MaterialNumber material;
    uint32_t textureName;
};

class TextureSet {
public:
    TextureSet();
    ~TextureSet();  // the GL names must be freed while the context is current: see ReleaseGl

    void SelectTexture(MaterialNumber material, TextureHost& host);
    void LoadCompressedTextures(TextureHost& host);
    int FindTextureSlot(MaterialNumber material) const { return plan_.Find(material); }
    void BindMaterial(MaterialNumber material, TextureHost& host);
    void ReleaseGl();  // deletes the set's texture objects and the bitmap's

    MaterialNumber PreparedMaterial() const { return preparedMaterial_; }
    bool MultiTexture() const { return multiTexture_; }
    int SlotCount() const { return plan_.count; }
    const TextureSlot& Slot(int i) const { return (*textureSlots_)[static_cast<size_t>(i)]; }
    const std::array<uint32_t, kTextureSlots>& TextureNames() const { return textureNames_; }
    MaterialNumber BoundMaterial() const { return binder_.Bound(); }
    const TGlTexture* BitmapTexture() const { return bitmapTexture_.get(); }
    uint32_t BitmapTextureName() const { return bitmapName_; }

private:
    void DeleteSetTextures();
    void LoadBitmapTexture(const std::string& path, TextureHost& host);

    std::array<uint32_t, kTextureSlots> textureNames_ {};
    std::unique_ptr<TGlTexture> bitmapTexture_;
    uint32_t bitmapName_ = 0;  // the bitmap's own texture object: 0 is what a slot without an image binds
    MaterialNumber preparedMaterial_ = 0;
    // One allocation with the view, zero from the start; calloc maps fresh zero pages for
    // it, so only the slots a load writes ever become resident.
    struct FreeSlots {
        void operator()(std::array<TextureSlot, kTextureSlots>* p) const { std::free(p); }
    };
    std::unique_ptr<std::array<TextureSlot, kTextureSlots>, FreeSlots> textureSlots_;
    SlotPlan plan_;
    MaterialBinder binder_;
    bool multiTexture_ = false;
};

}  // namespace qmo
