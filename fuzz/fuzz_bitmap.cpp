// Bitmap files: loading either fails with the bitmap error or gives an image whose
// pixels read as 0x00BBGGRR inside and -1 outside, probed at every edge.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "platform/Bitmap.h"
#include "platform/Exceptions.h"

#include <climits>

namespace fuzz {

std::string Run_bitmap(const uint8_t* data, size_t size) {
    const std::string path = WriteScratch("image.bmp", data, size);
    qmo::Bitmap bitmap;
    try {
        bitmap.LoadFromFile(path);
    } catch (const qmo::EBitmapError& e) {
        return e.Message();
    }
    const int w = bitmap.Width(), h = bitmap.Height();
    Check(w > 0 && h > 0, "a loaded image without pixels");
    const int xs[] = {INT_MIN, -1, 0, w / 2, w - 1, w, INT_MAX};
    const int ys[] = {INT_MIN, -1, 0, h / 2, h - 1, h, INT_MAX};
    for (int x : xs)
        for (int y : ys) {
            const int32_t c = bitmap.Pixel(x, y);
            const bool outside = x < 0 || y < 0 || x >= w || y >= h;
            Check(outside ? c == -1 : (c & 0xFF000000) == 0,
                  outside ? "a pixel outside the image is not -1" : "a pixel inside the image is not 0x00BBGGRR");
        }
    return "";
}

}  // namespace fuzz
