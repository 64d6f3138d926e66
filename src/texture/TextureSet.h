#pragma once
// The textures of the model in the store: the ".gct" files of all its materials in 32
// fixed slots, or the bitmap fallback, bound face by face when there are several.
// Runs on the main thread with the view's GL context current.
#include "mesh/MeshStore.h"
#include "platform/LineSink.h"
#include "texture/GctFile.h"
#include "texture/GlTexture.h"

#include <array>
#include <cstdint>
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

constexpr int kTextureSlots = 32;

class TextureSet {
public:
    TextureSet();
    ~TextureSet();  // the GL names must be freed while the context is current: see ReleaseGl

    void SelectTexture(MaterialNumber material, TextureHost& host);
    void LoadCompressedTextures(TextureHost& host);
    int FindTextureSlot(MaterialNumber material) const;
    void BindMaterial(MaterialNumber material, TextureHost& host);
    void ReleaseGl();  // deletes the set's texture objects

    std::array<uint32_t, kTextureSlots> textureNames {};
    std::unique_ptr<TGlTexture> bitmapTexture;
    MaterialNumber preparedMaterial = 0;
    std::unique_ptr<std::array<TextureSlot, kTextureSlots>> textureSlots;  // one allocation with the view
    uint8_t slotCount = 0;
    MaterialNumber boundMaterial = 0;
    bool boundValid = false;  // false until the first bind after a rebuild of the set
    bool multiTexture = false;

private:
    void DeleteSetTextures();
};

std::string TextureFileName(const std::string& materialDir, MaterialNumber material, const char* extension);

}  // namespace qmo
