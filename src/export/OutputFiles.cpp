/*
 * Encodes the shown images and routes every save of an export. Save looks at a per-thread pointer:
 * while an ExportFiles is open on the thread, the file is added to its staged set, otherwise it is
 * replaced at once. Nested ExportFiles restore the previous pointer, so they must end in reverse
 * order on the thread that opened them.
 */
#include "export/OutputFiles.h"

#include "export/Parallel.h"
#include "platform/Exceptions.h"
#include "platform/FilesReplaced.h"
#include "platform/PngWriter.h"

#include <algorithm>

namespace qmo {

std::vector<uint8_t> EncodePng(const TextureImage& image) {
    return EncodePngBytes({image.rgb.data(), image.width, image.height, 3, 0});
}

EncodedImages EncodeShownImages(const ExportScene& scene, int threads) {
    EncodedImages out(scene.images.size());
    std::vector<size_t> todo;
    for (const ExportMaterial& m : scene.materials) {
        if (m.image < 0 || !out[size_t(m.image)].empty()) continue;
        const TextureImage& image = scene.images[size_t(m.image)];
        // A PNG made earlier is copied; the others are queued once each, however many materials
        // share the image.
        if (!image.png.empty())
            out[size_t(m.image)] = image.png;
        else if (std::find(todo.begin(), todo.end(), size_t(m.image)) == todo.end())
            todo.push_back(size_t(m.image));
    }
    ParallelFor(todo.size(), threads, [&](size_t i) { out[todo[i]] = EncodePng(scene.images[todo[i]]); });
    return out;
}

namespace {
thread_local StagedFiles* gExport = nullptr;

void Save(const std::string& path, const char* data, size_t size) {
    if (gExport)
        gExport->Add(path, data, size);
    else
        ReplaceFile(path, data, size);
}
}  // namespace

ExportFiles::ExportFiles() : outer_(gExport) { gExport = &files_; }

ExportFiles::~ExportFiles() { gExport = outer_; }

void ExportFiles::Commit() {
    // Restored before the commit, so saves no longer reach this set even if committing throws.
    gExport = outer_;
    files_.Commit();
}

void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    Save(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void SaveText(const std::string& path, const std::string& text) { Save(path, text.data(), text.size()); }

}  // namespace qmo
