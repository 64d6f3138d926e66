/*
 * Chooses and uploads the OpenGL textures for a model, either one bitmap or a set of compressed
 * images held in fixed slots. SelectTexture drives a load: it asks the texture rules for a source,
 * falls back to wireframe when there is none, and otherwise loads and sets the texture matrix. The
 * slot plan ties the steps together, since its count says how many GL names exist and BindMaterial
 * looks up its slot through it while faces are drawn. ReleaseGl gives up the GL objects of both
 * kinds.
 */
#include "texture/TextureSet.h"

#include "platform/Paths.h"
#include "texture/GctImage.h"

#include <GL/gl.h>

#include <new>
#include <type_traits>

namespace qmo {

// The sizeof operand is not evaluated, so the pointer being initialised is not read here.
TextureSet::TextureSet()
    : textureSlots_(static_cast<std::array<TextureSlot, kTextureSlots>*>(std::calloc(1, sizeof(*textureSlots_)))) {
    // The slots come from calloc and go back through free, so no constructor or destructor runs
    // for them; the type must need neither.
    static_assert(std::is_trivially_default_constructible_v<TextureSlot> && std::is_trivially_destructible_v<TextureSlot>);
    if (!textureSlots_) throw std::bad_alloc();
}
TextureSet::~TextureSet() = default;

void TextureSet::DeleteSetTextures() {
    // The plan's count is also the number of live GL names, so clearing the plan makes a second
    // call do nothing.
    if (plan_.count > 0) glDeleteTextures(plan_.count, textureNames_.data());
    plan_ = {};
}

void TextureSet::ReleaseGl() {
    DeleteSetTextures();
    if (bitmapName_ != 0) glDeleteTextures(1, &bitmapName_);
    bitmapName_ = 0;
    bitmapTexture_.reset();
}

void TextureSet::SelectTexture(MaterialNumber material, TextureHost& host) {
    // Cleared ahead of the wireframe return, so the flag is off on every path until
    // LoadCompressedTextures sets it from the new plan.
    multiTexture_ = false;
    if (host.WireframeChecked()) return;
    const std::string savedCaption = host.Caption();
    host.SetCaption("Loading texture...");
    preparedMaterial_ = material;

    const TextureSource source = ChooseTextureSource(host.MaterialDirectory(), material, FileExists);
    if (source.kind == TextureSourceKind::None) {
        DeleteSetTextures();  // the previous set's objects go now rather than leak
        glBindTexture(GL_TEXTURE_2D, 0);
        host.ShowMessageBox(source.path + " not found. Switching to wireframe...");
        host.SwitchToWireframe();
        glDisable(GL_TEXTURE_2D);
    } else {
        if (source.kind == TextureSourceKind::Bitmap)
            LoadBitmapTexture(source.path, host);
        else
            LoadCompressedTextures(host);
        glMatrixMode(GL_TEXTURE);
        // Starting from identity keeps repeated selections from adding up their rotations. The
        // turn maps (u, v) to (v, -u): (0.25, 0.5) becomes (0.5, -0.25).
        glLoadIdentity();
        glRotatef(270, 0, 0, 1);
    }
    glMatrixMode(GL_MODELVIEW);
    host.SetCaption(savedCaption);
}

void TextureSet::LoadBitmapTexture(const std::string& path, TextureHost& host) {
    DeleteSetTextures();
    // The bitmap has a texture object of its own, so that texture 0 stays empty for
    // the slots that have no image.
    if (bitmapName_ == 0) glGenTextures(1, &bitmapName_);
    glBindTexture(GL_TEXTURE_2D, bitmapName_);
    host.Log().LogLine("Loading BMP texture " + path + "...");
    if (!bitmapTexture_) bitmapTexture_ = std::make_unique<TGlTexture>();  // its wrap and filters go to that object
    bitmapTexture_->LoadBitmapFile(path);
    bitmapTexture_->Enable();
}

void TextureSet::LoadCompressedTextures(TextureHost& host) {
    // Must come before plan_ is replaced, because the old count decides how many names are
    // deleted.
    DeleteSetTextures();
    host.SetCaption("Looking for textures...");
    host.Log().LogLine("Looking for textures...");

    plan_ = AssignTextureSlots(host.Store());
    auto& s = *textureSlots_;
    for (int i = 0; i < plan_.count; ++i) s[static_cast<size_t>(i)].material = plan_.material[static_cast<size_t>(i)];
    multiTexture_ = plan_.MultiTexture();
    binder_.Reset();  // the first face drawn binds its own texture
    glGenTextures(plan_.count, textureNames_.data());
    glBindTexture(GL_TEXTURE_2D, 0);  // faces before the first upload show no texture, not an earlier one

    host.SetCaption("Loading textures...");
    host.Log().LogLine("Loading textures...");
    for (int i = 0; i < plan_.count; ++i) {
        TextureSlot& slot = s[static_cast<size_t>(i)];
        slot.textureName = 0;  // a slot without an image binds no texture
        const std::string path = TextureFileName(host.MaterialDirectory(), slot.material, ".gct");
        host.Log().LogLine(path + "...");
        if (!FileExists(path)) continue;
        const GctImageShape shape = ReadGctImage(path, slot.pixels, [&](const std::string& magic) {
            const std::string msg = "LoadCompressedTextures (" + path + "): Invalid format: " + magic;
            host.Log().LogLine(msg);
            host.ShowMessageBox(msg);
        });
        // Stored before the fit check, so a skipped image still has its size in the log line.
        slot.width = shape.width;
        slot.height = shape.height;
        if (!shape.fits) {
            host.Log().LogLine(path + ": an image of " + std::to_string(slot.width) + " x " + std::to_string(slot.height) +
                     " pixels does not fit a texture slot; skipped");
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, textureNames_[static_cast<size_t>(i)]);
        // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave
        // the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, slot.width, slot.height, 0, GL_RGB, GL_UNSIGNED_BYTE, slot.pixels);
        // Set only after the upload, so a non-zero name marks a slot that has an image.
        slot.textureName = textureNames_[static_cast<size_t>(i)];
    }
    glEnable(GL_TEXTURE_2D);
}

void TextureSet::BindMaterial(MaterialNumber material, TextureHost& host) {
    // Read before Bind, which may change it.
    const MaterialNumber previous = binder_.Bound();
    const int i = binder_.Bind(material, plan_);
    if (i >= 0) {
        host.Log().LogLine(std::to_string(material) + ", " + std::to_string(previous));
        glBindTexture(GL_TEXTURE_2D, (*textureSlots_)[static_cast<size_t>(i)].textureName);
    }
}

}  // namespace qmo
