#include "texture/TextureSet.h"

#include "mesh/MaterialName.h"
#include "platform/Paths.h"

#include <GL/gl.h>

namespace qmo {

std::string TextureFileName(const std::string& materialDir, MaterialNumber material, const char* extension) {
    return materialDir + MaterialFileStem(material) + extension;
}

TextureSet::TextureSet() : textureSlots(std::make_unique<std::array<TextureSlot, kTextureSlots>>()) {}
TextureSet::~TextureSet() = default;

void TextureSet::DeleteSetTextures() {
    if (slotCount > 0) glDeleteTextures(slotCount, textureNames.data());
    slotCount = 0;
}

void TextureSet::ReleaseGl() { DeleteSetTextures(); }

int TextureSet::FindTextureSlot(MaterialNumber material) const {
    for (int i = slotCount - 1; i >= 0; --i)
        if ((*textureSlots)[static_cast<size_t>(i)].material == material) return i;
    return -1;
}

void TextureSet::SelectTexture(MaterialNumber material, TextureHost& host) {
    multiTexture = false;
    if (host.WireframeChecked()) return;
    const std::string savedCaption = host.Caption();
    host.SetCaption("Loading texture...");
    preparedMaterial = material;

    std::string path = TextureFileName(host.MaterialDirectory(), material, ".gct");
    bool bitmapSource = false;
    if (!FileExists(path)) {
        path = TextureFileName(host.MaterialDirectory(), material, ".bmp");
        // The previous set's texture objects go now rather than leak; the bitmap then
        // lands in the default texture object.
        DeleteSetTextures();
        glBindTexture(GL_TEXTURE_2D, 0);
        bitmapSource = true;
    }
    if (FileExists(path)) {
        if (bitmapSource) {
            host.Log().LogLine("Loading BMP texture " + path + "...");
            if (!bitmapTexture) bitmapTexture = std::make_unique<TGlTexture>();
            bitmapTexture->LoadBitmapFile(path);
            bitmapTexture->Enable();
        } else {
            LoadCompressedTextures(host);
        }
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glRotatef(270, 0, 0, 1);
    } else {
        host.ShowMessageBox(path + " not found. Switching to wireframe...");
        host.SwitchToWireframe();
        glDisable(GL_TEXTURE_2D);
    }
    glMatrixMode(GL_MODELVIEW);
    host.SetCaption(savedCaption);
}

void TextureSet::LoadCompressedTextures(TextureHost& host) {
    DeleteSetTextures();
    host.SetCaption("Looking for textures...");
    host.Log().LogLine("Looking for textures...");

    const MeshStore& store = host.Store();
    auto& s = *textureSlots;
    s[0].material = store.face[0].material;
    slotCount = 1;
    for (int32_t f = 0; f < store.face.Count(); ++f) {
        const MaterialNumber m = store.face[f].material;
        // Materials past the 32nd get no slot: their faces keep the texture bound before them.
        if (FindTextureSlot(m) < 0 && slotCount < kTextureSlots) s[slotCount++].material = m;
    }
    if (slotCount > 1) multiTexture = true;
    boundValid = false;  // the first face drawn binds its own texture
    glGenTextures(slotCount, textureNames.data());

    host.SetCaption("Loading textures...");
    host.Log().LogLine("Loading textures...");
    for (int i = 0; i < slotCount; ++i) {
        TextureSlot& slot = s[static_cast<size_t>(i)];
        slot.textureName = 0;  // a slot without an image binds no texture
        const std::string path = TextureFileName(host.MaterialDirectory(), slot.material, ".gct");
        host.Log().LogLine(path + "...");
        if (!FileExists(path)) continue;
        ReadGctFile(path, slot.pixels, slot.width, slot.height, [&](const std::string& magic) {
            const std::string msg = "LoadCompressedTextures (" + path + "): Invalid format: " + magic;
            host.Log().LogLine(msg);
            host.ShowMessageBox(msg);
        });
        if (GctImageBytes(slot.width, slot.height) == 0) {
            host.Log().LogLine(path + ": an image of " + std::to_string(slot.width) + " x " +
                               std::to_string(slot.height) + " pixels does not fit a texture slot; skipped");
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, textureNames[static_cast<size_t>(i)]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, slot.width, slot.height, 0, GL_RGB, GL_UNSIGNED_BYTE, slot.pixels);
        slot.textureName = textureNames[static_cast<size_t>(i)];
    }
    glEnable(GL_TEXTURE_2D);
}

void TextureSet::BindMaterial(MaterialNumber material, TextureHost& host) {
    if (boundValid && material == boundMaterial) return;
    const int i = FindTextureSlot(material);
    if (i >= 0) {
        host.Log().LogLine(std::to_string(material) + ", " + std::to_string(boundMaterial));
        glBindTexture(GL_TEXTURE_2D, (*textureSlots)[static_cast<size_t>(i)].textureName);
    }
    boundMaterial = material;
    boundValid = true;
}

}  // namespace qmo
