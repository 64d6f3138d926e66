#pragma once
// The Qt image plugin for ".gct" textures (format "gct"): QImage and QImageReader read
// them in every Qt program, with the rows `qmotool texture` writes.
#include <QImageIOHandler>
#include <QImageIOPlugin>

namespace qmo::loaders {

class GctImageHandler : public QImageIOHandler {
public:
    // The magic, or the format "gct" given by a file's name or by the caller.
    bool canRead() const override;
    bool read(QImage* image) override;
    // The magic at the device's position, which is left where it was.
    static bool HasMagic(QIODevice* device);
};

class GctImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "gct.json")
public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

}  // namespace qmo::loaders
