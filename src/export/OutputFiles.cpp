#include "export/OutputFiles.h"

#include "platform/Exceptions.h"
#include "platform/FilesReplaced.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace qmo {

std::vector<uint8_t> EncodePng(const TextureImage& image) {
    const QImage view(image.rgb.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(kPngCompression);
    if (!writer.write(view)) throw Exception("Cannot encode the PNG image " + image.stem + ": " +
                                             writer.errorString().toStdString());
    return {bytes.begin(), bytes.end()};
}

EncodedImages EncodeShownImages(const ExportScene& scene, int threads) {
    EncodedImages out(scene.images.size());
    std::vector<size_t> todo;
    for (const ExportMaterial& m : scene.materials)
        if (m.image >= 0 && std::find(todo.begin(), todo.end(), size_t(m.image)) == todo.end())
            todo.push_back(size_t(m.image));
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next {0};
    std::exception_ptr error;
    std::atomic<bool> failed {false};
    auto work = [&] {
        for (size_t i = next++; i < todo.size(); i = next++) {
            try {
                out[todo[i]] = EncodePng(scene.images[todo[i]]);
            } catch (...) {
                if (!failed.exchange(true)) error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < std::min(todo.size(), size_t(threads)); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    if (error) std::rethrow_exception(error);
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
    gExport = outer_;
    files_.Commit();
}

void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    Save(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void SaveText(const std::string& path, const std::string& text) { Save(path, text.data(), text.size()); }

}  // namespace qmo
