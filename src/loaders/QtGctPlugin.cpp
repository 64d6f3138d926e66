#include "loaders/QtGctPlugin.h"

#include "loaders/GctLoad.h"

#include <QImage>
#include <QIODevice>
#include <QLoggingCategory>

#include <cstring>

namespace qmo::loaders {
namespace {

// The reason a read failed; QImageIOHandler has no channel of its own for it.
Q_LOGGING_CATEGORY(lcGct, "qmoview.gct")

}  // namespace

bool GctImageHandler::HasMagic(QIODevice* device) {
    return device && device->isReadable() && device->peek(8) == "CRGB____";
}

bool GctImageHandler::canRead() const {
    // A file named or declared ".gct" is read on past a wrong magic, as by the viewer.
    if (format() == "gct") return device() && device()->isReadable();
    if (!HasMagic(device())) return false;
    setFormat("gct");
    return true;
}

bool GctImageHandler::read(QImage* image) {
    try {
        QIODevice* in = device();
        if (!in || !in->isReadable()) return false;
        // In pieces, up to one byte past the cap: no allocation follows a device's size.
        QByteArray bytes;
        while (static_cast<size_t>(bytes.size()) <= kMaxGctFileBytes) {
            const QByteArray piece = in->read(65536);
            if (piece.isEmpty()) break;
            bytes += piece;
        }
        std::string error;
        GctImage decoded;
        if (!LoadGct(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                     decoded, error)) {
            qCWarning(lcGct, "%s", error.c_str());
            return false;
        }
        QImage out(decoded.width, decoded.height, QImage::Format_RGB888);
        if (out.isNull()) {
            qCWarning(lcGct, "Out of memory");
            return false;
        }
        for (int32_t y = 0; y < decoded.height; ++y) std::memcpy(out.scanLine(y), decoded.Row(y), decoded.RowBytes());
        *image = out;
        return true;
    } catch (...) {  // Qt's own allocations raise std::bad_alloc
        return false;
    }
}

QImageIOPlugin::Capabilities GctImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    if (format == "gct") return CanRead;
    if (!format.isEmpty()) return {};
    return GctImageHandler::HasMagic(device) ? Capabilities(CanRead) : Capabilities();
}

QImageIOHandler* GctImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new GctImageHandler;
    handler->setDevice(device);
    handler->setFormat(format);  // empty when found by the magic
    return handler;
}

}  // namespace qmo::loaders
