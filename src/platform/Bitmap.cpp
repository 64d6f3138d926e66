/*
 * Decodes a BMP through Qt and hands out its pixels, one at a time or as packed R, G, B rows.
 * LoadFromFile converts the image to 32-bit RGB, which Pixel relies on when it treats a scan line
 * as QRgb values. The held image is replaced only at the end, so a failed load leaves the earlier
 * one.
 */
#include "platform/Bitmap.h"
#include "platform/BitmapRgb.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <QImage>
#include <QFile>
#include <QImageReader>

namespace qmo {

// A null QImage has width and height 0, so before a load Pixel gives -1 everywhere.
Bitmap::Bitmap() : image_(std::make_unique<QImage>()) {}
// Defined here because the header only declares QImage, and unique_ptr needs the full type to
// delete it.
Bitmap::~Bitmap() = default;

void Bitmap::LoadFromFile(const std::string& systemPath) {
    // Opened by its bytes and without blocking: a named pipe or a device is no bitmap.
    int fd = -1;
    try {
        fd = OpenRegularFile(systemPath);
    } catch (const EInOutError&) {
        throw EBitmapError("Bitmap image is not valid: " + systemPath);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // QFile takes over the descriptor only when open succeeds, so after a failure it must be
        // closed here.
        CloseDescriptor(fd);
        throw EBitmapError("Bitmap image is not valid: " + systemPath);
    }
    QImageReader reader(&file, "bmp");
    // Keeps Qt from choosing another image format by the file's content.
    reader.setDecideFormatFromContent(false);
    QImage img;
    if (!reader.read(&img)) throw EBitmapError("Bitmap image is not valid: " + systemPath);
    *image_ = img.convertToFormat(QImage::Format_RGB32);
}

int Bitmap::Width() const { return image_->width(); }
int Bitmap::Height() const { return image_->height(); }

int32_t Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return -1;
    const QRgb c = reinterpret_cast<const QRgb*>(image_->constScanLine(y))[x];
    // QRgb has red in the higher bits, so the channels are swapped: red 0x11, green 0x22, blue
    // 0x33 give 0x00332211. Alpha is dropped, so no pixel can equal -1.
    return static_cast<int32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
}

BitmapRgb ReadBitmapRgb(const std::string& systemPath) {
    Bitmap bitmap;
    bitmap.LoadFromFile(systemPath);
    BitmapRgb out {bitmap.Width(), bitmap.Height(), {}};
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int32_t c = bitmap.Pixel(x, y);
            // In an image 4 wide, x = 1 and y = 2 start at (2 * 4 + 1) * 3 = 27.
            uint8_t* p = &out.rgb[(size_t(y) * size_t(out.width) + size_t(x)) * 3];
            p[0] = static_cast<uint8_t>(c & 0xFF);
            p[1] = static_cast<uint8_t>((c >> 8) & 0xFF);
            p[2] = static_cast<uint8_t>((c >> 16) & 0xFF);
        }
    return out;
}

}  // namespace qmo
