#include "ImageFiles.h"

#include "TerminalText.h"

#include "platform/Exceptions.h"
#include "platform/FilesReplaced.h"
#include "platform/Paths.h"
#include "platform/PngWriter.h"

#include "texture/GctFile.h"


#include <iostream>
#include <vector>

namespace qmotool {

std::optional<QImage> ReadGctImage(const std::string& path) {
    qmo::RequireRegularInput(path);
    std::vector<uint8_t> pixels(qmo::kTexturePixelBytes, 0);
    int32_t width = 0, height = 0;
    size_t decoded = 0;
    bool fits = false;
    try {
        fits = qmo::ReadGctFile(path, pixels.data(), width, height, [&](const std::string& magic) {
            std::cerr << ForTerminal(path, stderr) << ": not a texture file (it starts with \"" << Escaped(magic)
                      << "\"); read as one all the same\n";
        }, &decoded);
    } catch (const std::exception& e) {
        throw qmo::TextureReadError(path, e);
    }
    if (!fits) {
        std::cerr << "Image of " << width << " x " << height << " pixels does not fit a texture slot ("
                  << qmo::kTexturePixelBytes << " bytes)\n";
        return std::nullopt;
    }
    const size_t want = qmo::GctImageBytes(width, height);
    if (decoded < want)
        throw qmo::Exception("Cannot read the texture " + path + ": its data gives " + std::to_string(decoded) +
                             " of the image's " + std::to_string(want) + " bytes");
    const int stride = (width * 3 + 3) & ~3;  // rows as the viewer uploads them
    return QImage(pixels.data(), width, height, stride, QImage::Format_RGB888).copy();
}

bool CanWrite(const std::string& path, const std::string& input) {
    try {
        qmo::RefuseToOverwrite(input, path);
        qmo::OutputTarget(path);
    } catch (const qmo::Exception& e) {
        std::cerr << ForTerminal(e.Message(), stderr) << '\n';
        return false;
    }
    return true;
}

int WritePng(const QImage& image, const std::string& path, const std::string& input) {
    if (!CanWrite(path, input)) return 1;
    try {
        // The export's encoder, so that a texture's PNG here and in an export are one file.
        const bool alpha = image.hasAlphaChannel();
        const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        const std::vector<uint8_t> png = qmo::EncodePngBytes(
            {rows.constBits(), rows.width(), rows.height(), alpha ? 4 : 3, size_t(rows.bytesPerLine())});
        qmo::ReplaceFile(path, png.data(), png.size());
    } catch (const qmo::Exception& e) {
        std::cerr << ForTerminal(e.Message(), stderr) << '\n';
        return 1;
    }
    return 0;
}

}  // namespace qmotool
