// The QtGui side of qmotool (GuiModule.h): pixels and names in and out, no files written.
#include "GuiModule.h"
#include "Version.h"

#include "platform/BitmapRgb.h"
#include "platform/FileSystem.h"

#include <QImage>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qmotool {

namespace {

// The rows as the PNG writer takes them: RGBA where the image has alpha, else RGB.
Picture RowsOf(const QImage& image) {
    const bool alpha = image.hasAlphaChannel();
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    Picture p {rows.width(), rows.height(), alpha ? 4 : 3, {}};
    const size_t row = size_t(p.width) * size_t(p.channels);
    p.bytes.resize(row * size_t(p.height));
    for (int y = 0; y < p.height; ++y) std::memcpy(&p.bytes[row * size_t(y)], rows.constScanLine(y), row);
    return p;
}

RgbImage ReadImage(const std::vector<uint8_t>& bytes) {
    RgbImage out;
    QImage img;
    if (!img.loadFromData(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX)))) return out;
    out.read = true;
    if (img.hasAlphaChannel()) {
        const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height() && !out.transparent; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(row[x]) != 255) {
                    out.transparent = true;
                    break;
                }
        }
    }
    out.rgb = RowsOf(img.convertToFormat(QImage::Format_RGB888));
    return out;
}

Picture FitImage(const Picture& rgb, int size) {
    QImage image(rgb.width, rgb.height, rgb.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const size_t row = size_t(rgb.width) * size_t(rgb.channels);
    for (int y = 0; y < rgb.height; ++y) std::memcpy(image.scanLine(y), &rgb.bytes[row * size_t(y)], row);
    return RowsOf(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A file:// URI's path as the bytes it encodes ("%FF" is the byte 0xFF); where paths
// start with a drive, "file:///C:/x" is "C:/x".
std::optional<std::string> LocalFileOfUri(const std::string& uri) {
    const QUrl url(QString::fromStdString(uri));
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    const bool drive = path.size() >= 3 && path[0] == '/' && std::isalpha(static_cast<unsigned char>(path[1])) &&
                       path[2] == ':';
    if (drive && qmo::SystemHasDrives()) path.erase(0, 1);
    return path;
}

}  // namespace

const GuiModule& LinkedGuiModule() {
    static const GuiModule table {qmo::ReadBitmapRgb, ReadImage, FitImage, LocalFileOfUri};
    return table;
}

}  // namespace qmotool

#ifdef QMOTOOL_GUI_MODULE
// The module's one entry: the table, for the qmotool of the same build only.
extern "C" __attribute__((visibility("default"))) const qmotool::GuiModule* qmotool_gui_module(const char* version) {
    return std::strcmp(version, qmo::kProgramVersion) == 0 ? &qmotool::LinkedGuiModule() : nullptr;
}
#endif
