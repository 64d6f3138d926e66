#include "export/OutputFiles.h"

#include "platform/Exceptions.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace qmo {

std::vector<uint8_t> EncodePng(const TextureImage& image) {
    const QImage view(image.rgb.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(kPngCompressionLevel);
    if (!writer.write(view)) throw Exception("Cannot encode the PNG image " + image.stem + ": " +
                                             writer.errorString().toStdString());
    return {bytes.begin(), bytes.end()};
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
