#include "ImageFiles.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include "texture/GctFile.h"

#include <QSaveFile>

#include <iostream>
#include <vector>

namespace qmotool {

std::optional<QImage> ReadGctImage(const std::string& path) {
    std::vector<uint8_t> pixels(qmo::kTexturePixelBytes, 0);
    int32_t width = 0, height = 0;
    const bool fits = qmo::ReadGctFile(path, pixels.data(), width, height, [&](const std::string& magic) {
        std::cerr << "LoadCompressedTextures (" << path << "): Invalid format: " << magic << '\n';
    });
    if (!fits) {
        std::cerr << "Image of " << width << " x " << height << " pixels does not fit a texture slot ("
                  << qmo::kTexturePixelBytes << " bytes)\n";
        return std::nullopt;
    }
    const int stride = (width * 3 + 3) & ~3;  // rows as the viewer uploads them
    return QImage(pixels.data(), width, height, stride, QImage::Format_RGB888).copy();
}

int WritePng(const QImage& image, const std::string& path, const std::string& input) {
    try {
        qmo::RefuseToOverwrite(input, path);
    } catch (const qmo::Exception& e) {
        std::cerr << e.Message() << '\n';
        return 1;
    }
    QSaveFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
        std::cerr << "Cannot write " << path << ": " << out.errorString().toStdString() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace qmotool
