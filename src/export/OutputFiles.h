#pragma once
// Writing an export's files: PNG through the fast PNG writer, every file under a
// temporary name beside it, renamed into place on success, so a failed or interrupted
// export never leaves a half-written file under a final name.
#include "export/ExportScene.h"
#include "platform/FilesReplaced.h"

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

// Raises an Exception "Cannot write PATH: reason" when the file cannot be written,
// and when PATH names anything but a regular file (a link to one is written through).
// While an ExportFiles of this thread is open the file waits for its Commit.
void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void SaveText(const std::string& path, const std::string& text);

// The files one export saves on this thread appear together at Commit, or not at all.
class ExportFiles {
public:
    ExportFiles();
    ~ExportFiles();  // uncommitted: the files written so far go
    ExportFiles(const ExportFiles&) = delete;
    ExportFiles& operator=(const ExportFiles&) = delete;
    void Commit();

private:
    StagedFiles files_;
    StagedFiles* outer_;
};

}  // namespace qmo
