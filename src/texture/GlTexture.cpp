#include "texture/GlTexture.h"

#include "platform/Bitmap.h"

#include <GL/gl.h>

namespace qmo {

UnpackedColor GlUnpackColor(int32_t c) {
    // Truncating division and remainder, as the colour arithmetic was defined.
    return {static_cast<float>((c % 256) / 255.0), static_cast<float>(((c % 65536) / 256) / 255.0),
            static_cast<float>((c / 65536) / 255.0), 1.0f};
}

TGlTexture::TGlTexture() {
    SetRepeatS(true);
    SetRepeatT(true);
    SetLinearMin(false);
    SetLinearMag(false);
}

void TGlTexture::SetRepeatS(bool value) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, value ? GL_REPEAT : GL_CLAMP);
    repeatS = value;
}

void TGlTexture::SetRepeatT(bool value) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, value ? GL_REPEAT : GL_CLAMP);
    repeatT = value;
}

void TGlTexture::SetLinearMin(bool value) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, value ? GL_LINEAR : GL_NEAREST);
    linearMin = value;
}

void TGlTexture::SetLinearMag(bool value) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, value ? GL_LINEAR : GL_NEAREST);
    linearMag = value;
}

void TGlTexture::LoadBitmapFile(const std::string& path) {
    Bitmap bitmap;
    bitmap.LoadFromFile(path);
    CopyBitmap(bitmap);
}

void TGlTexture::CopyBitmap(const Bitmap& bitmap) {
    for (int a = 0; a < kSize; ++a)
        for (int b = 0; b < kSize; ++b) texels_[static_cast<size_t>(a * kSize + b)] = GlUnpackColor(bitmap.Pixel(a, b));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void TGlTexture::Enable() {
    static_assert(sizeof(UnpackedColor) == 16);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_FLOAT, texels_.data());
    glEnable(GL_TEXTURE_2D);
}

void TGlTexture::Disable() { glDisable(GL_TEXTURE_2D); }

}  // namespace qmo
