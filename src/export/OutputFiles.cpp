#include "export/OutputFiles.h"

#include "platform/Exceptions.h"

#include "platform/PngWriter.h"

#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace qmo {

std::vector<uint8_t> EncodePng(const TextureImage& image) {
    return EncodePngBytes({image.rgb.data(), image.width, image.height, 3, 0});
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
void Save(const std::string& path, const char* data, size_t size) {
    QSaveFile file(QString::fromStdString(path));
    auto fail = [&] { throw Exception("Cannot write " + path + ": " + file.errorString().toStdString()); };
    if (!file.open(QIODevice::WriteOnly)) fail();
    if (file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) fail();
    if (!file.commit()) fail();
}
}  // namespace

void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    Save(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void SaveText(const std::string& path, const std::string& text) { Save(path, text.data(), text.size()); }

}  // namespace qmo
