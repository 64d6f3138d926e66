#pragma once
// Writing an export's files: PNG through QImage, every file through QSaveFile (a
// temporary name beside it, renamed into place on success), so a failed or interrupted
// export never leaves a half-written file under a final name.
#include "export/ModelTextures.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

// zlib level of the PNG images: fast, and still a valid, well-compressed PNG.
constexpr int kPngCompressionLevel = 1;

std::vector<uint8_t> EncodePng(const TextureImage& image);

// Raises an Exception "Cannot write PATH: reason" when the file cannot be written.
void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void SaveText(const std::string& path, const std::string& text);

}  // namespace qmo
