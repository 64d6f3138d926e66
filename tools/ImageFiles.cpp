/*
 * Reads a texture file into packed RGB rows and writes pictures out as PNG files, with messages on
 * standard error. ReadGctImage throws when the file cannot be read or its data is short, but
 * prints a message and returns nothing when the image's size does not fit. On the writing side a
 * qmo::Exception is printed and becomes false or exit status 1.
 */
#include "ImageFiles.h"

#include "TerminalText.h"

#include "platform/Exceptions.h"
#include "platform/FilesReplaced.h"
#include "platform/Paths.h"
#include "platform/PngWriter.h"

#include "texture/GctFile.h"
#include "texture/GctImage.h"


#include <cstring>
#include <iostream>
#include <vector>

namespace qmotool {

std::optional<Picture> ReadGctImage(const std::string& path) {
    qmo::RequireRegularInput(path);
    std::vector<uint8_t> pixels(qmo::kTexturePixelBytes, 0);
    qmo::GctImageShape shape;
    try {
        shape = qmo::ReadGctImage(path, pixels.data(), [&](const std::string& magic) {
            std::cerr << ForTerminal(path, stderr) << ": not a texture file (it starts with \"" << Escaped(magic)
                      << "\"); read as one all the same\n";
        });
    } catch (const std::exception& e) {
        throw qmo::TextureReadError(path, e);
    }
    if (!shape.fits) {
        std::cerr << qmo::TextureSizeMessage(shape.width, shape.height) << '\n';
        return std::nullopt;
    }
    const size_t want = qmo::GctImageBytes(shape.width, shape.height);
    // The buffer starts as zeros, so without this check a file cut short would pass as a picture
    // with black in place of the missing pixels.
    if (shape.decoded < want)
        throw qmo::Exception("Cannot read the texture " + path + ": its data gives " + std::to_string(shape.decoded) +
                             " of the image's " + std::to_string(want) + " bytes");
    Picture image {shape.width, shape.height, 3, std::vector<uint8_t>(shape.RowBytes() * size_t(shape.height))};
    // Rows lie `stride` bytes apart in the buffer but RowBytes() apart in the picture. With a
    // stride of 12 and rows of 9 bytes, row 2 is read from byte 24 and written at 18.
    for (int y = 0; y < shape.height; ++y)
        std::memcpy(&image.bytes[shape.RowBytes() * size_t(y)], &pixels[shape.stride * size_t(y)], shape.RowBytes());
    return image;
}

bool CanWrite(const std::string& path, const std::string& input) {
    try {
        qmo::RefuseToOverwrite(input, path);
        // Called only for the exception it raises on a refused path; the result is not used.
        qmo::OutputTarget(path);
    } catch (const qmo::Exception& e) {
        std::cerr << ForTerminal(e.Message(), stderr) << '\n';
        return false;
    }
    return true;
}

int WritePng(const Picture& image, const std::string& path, const std::string& input) {
    // Checked before encoding, so a refused output costs no work; `input` serves only to keep the
    // source file from being overwritten.
    if (!CanWrite(path, input)) return 1;
    try {
        // The export's encoder, so that a texture's PNG here and in an export are one file.
        const std::vector<uint8_t> png =
            qmo::EncodePngBytes({image.bytes.data(), image.width, image.height, image.channels, 0});
        qmo::ReplaceFile(path, png.data(), png.size());
    } catch (const qmo::Exception& e) {
        std::cerr << ForTerminal(e.Message(), stderr) << '\n';
        return 1;
    }
    return 0;
}

}  // namespace qmotool
