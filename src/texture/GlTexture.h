#pragma once
// The single 256 x 256 bitmap texture: float RGBA texels filled from a bitmap file,
// uploaded to whatever 2D texture object is bound.
#include "texture/TexelColor.h"

#include <array>
#include <string>

namespace qmo {

struct BitmapRgb;

class TGlTexture {
public:
    static constexpr int kSize = 256;

    TGlTexture();  // repeat along s and t, nearest filters, texels zero

    void SetRepeatS(bool value);
    void SetRepeatT(bool value);
    void SetLinearMin(bool value);
    void SetLinearMag(bool value);

    // Raises EBitmapError when the file cannot be read; the texels are untouched then.
    void LoadBitmapFile(const std::string& path);
    void CopyBitmap(const BitmapRgb& bitmap);
    void Enable();   // uploads the texels as level 0 and enables 2D texturing
    void Disable();  // disables 2D texturing

    // Texel (a, b) is element a * 256 + b.
    const UnpackedColor& Texel(int a, int b) const { return texels_[static_cast<size_t>(a * kSize + b)]; }

    bool repeatS = false, repeatT = false, linearMin = false, linearMag = false;

private:
    std::array<UnpackedColor, kSize * kSize> texels_ {};
};

}  // namespace qmo
