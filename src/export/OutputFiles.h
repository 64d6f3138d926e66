#pragma once
// Writing an export's files: PNG through the fast PNG writer, every file through QSaveFile (a
// temporary name beside it, renamed into place on success), so a failed or interrupted
// export never leaves a half-written file under a final name.
#include "export/ExportScene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

std::vector<uint8_t> EncodePng(const TextureImage& image);

using EncodedImages = std::vector<std::vector<uint8_t>>;

// The PNG files of the scene's images that some material shows, on up to `threads`
// threads (0: one per core); empty for the images no material shows. An image's own
// `png`, where it has one, is taken as it is.
EncodedImages EncodeShownImages(const ExportScene& scene, int threads);

// Raises an Exception "Cannot write PATH: reason" when the file cannot be written.
void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void SaveText(const std::string& path, const std::string& text);

}  // namespace qmo
