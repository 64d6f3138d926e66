#include "ImageFiles.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/PngWriter.h"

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
    std::vector<uint8_t> png;
    try {
        qmo::RefuseToOverwrite(input, path);
        // The export's encoder, so that a texture's PNG here and in an export are one file.
        const bool alpha = image.hasAlphaChannel();
        const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        png = qmo::EncodePngBytes({rows.constBits(), rows.width(), rows.height(), alpha ? 4 : 3,
                                   size_t(rows.bytesPerLine())});
    } catch (const qmo::Exception& e) {
        std::cerr << e.Message() << '\n';
        return 1;
    }
    QSaveFile out(QString::fromStdString(path));
    const auto size = static_cast<qint64>(png.size());
    if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char*>(png.data()), size) != size ||
        !out.commit()) {
        std::cerr << "Cannot write " << path << ": " << out.errorString().toStdString() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace qmotool
