// Bitmap files: loading either fails with the bitmap error or gives pixels; reads
// outside the image give -1.
#include "FuzzUtil.h"
#include "platform/Bitmap.h"
#include "platform/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzutil::WriteInput("image.bmp", data, size);
    qmo::Bitmap bitmap;
    try {
        bitmap.LoadFromFile(path);
    } catch (const qmo::EBitmapError&) {
        return 0;
    }
    for (int a = -1; a <= 256; a += 37)
        for (int b = -1; b <= 256; b += 41) {
            const int32_t c = bitmap.Pixel(a, b);
            const bool outside = a < 0 || b < 0 || a >= bitmap.Width() || b >= bitmap.Height();
            if (outside ? c != -1 : (c & 0xFF000000) != 0) __builtin_trap();
        }
    return 0;
}
