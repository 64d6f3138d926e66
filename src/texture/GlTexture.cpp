/*
 * Keeps the texels in memory and hands them to GL only in Enable. The constructor, the setters and
 * CopyBitmap also call GL, so a context must be current; wrap and filter settings land on the
 * texture bound at that moment, so the same one must be bound again for Enable.
 */
#include "texture/GlTexture.h"

#include "platform/BitmapRgb.h"

#include <GL/gl.h>

namespace qmo {

TGlTexture::TGlTexture() {
    SetRepeatS(true);
    SetRepeatT(true);
    SetLinearMin(false);
    SetLinearMag(false);
}

namespace {
// Sets one parameter of the bound 2D texture to `on` or `off` and records the choice.
void SetTexParameter(GLenum name, bool value, GLint on, GLint off, bool& field) {
    glTexParameteri(GL_TEXTURE_2D, name, value ? on : off);
    field = value;
}
}  // namespace

void TGlTexture::SetRepeatS(bool value) { SetTexParameter(GL_TEXTURE_WRAP_S, value, GL_REPEAT, GL_CLAMP, repeatS); }
void TGlTexture::SetRepeatT(bool value) { SetTexParameter(GL_TEXTURE_WRAP_T, value, GL_REPEAT, GL_CLAMP, repeatT); }
void TGlTexture::SetLinearMin(bool value) {
    SetTexParameter(GL_TEXTURE_MIN_FILTER, value, GL_LINEAR, GL_NEAREST, linearMin);
}
void TGlTexture::SetLinearMag(bool value) {
    SetTexParameter(GL_TEXTURE_MAG_FILTER, value, GL_LINEAR, GL_NEAREST, linearMag);
}

void TGlTexture::LoadBitmapFile(const std::string& path) { CopyBitmap(ReadBitmapRgb(path)); }

// Replaces all texels in memory; the picture GL holds changes only at the next Enable.
void TGlTexture::CopyBitmap(const BitmapRgb& bitmap) {
    for (int a = 0; a < kSize; ++a)
        for (int b = 0; b < kSize; ++b) texels_[static_cast<size_t>(a * kSize + b)] = GlUnpackColor(PixelOf(bitmap, a, b));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void TGlTexture::Enable() {
    // GL reads four consecutive floats per texel, so padding in the struct would shift every texel
    // after the first.
    static_assert(sizeof(UnpackedColor) == 16);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_FLOAT, texels_.data());
    glEnable(GL_TEXTURE_2D);
}

void TGlTexture::Disable() { glDisable(GL_TEXTURE_2D); }

}  // namespace qmo
