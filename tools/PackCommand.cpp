#include "PackCommand.h"

#include "texture/GctWriter.h"

#include <QImage>
#include <QSaveFile>

#include <iostream>
#include <stdexcept>

namespace {

struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PackSettings {
    qmo::BlockMethod method = qmo::BlockMethod::Lz;
    bool best = false;
};

// Reads a PNG (or any image Qt reads) as RGB rows; warns when alpha is dropped.
QImage ReadRgb(const std::string& in) {
    QImage img;
    if (!img.load(QString::fromStdString(in))) throw PackError(in + ": not a readable image");
    if (img.hasAlphaChannel()) {
        const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        bool opaque = true;
        for (int y = 0; y < argb.height() && opaque; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(row[x]) != 255) {
                    opaque = false;
                    break;
                }
        }
        if (!opaque) std::cerr << "warning: " << in << ": transparency dropped (the texture has no alpha)\n";
    }
    return img.convertToFormat(QImage::Format_RGB888);
}

void PackOne(const std::string& in, const std::string& out, const PackSettings& how) {
    const QImage img = ReadRgb(in);
    const std::string refusal = qmo::GctSizeRefusal(img.width(), img.height());
    if (!refusal.empty()) throw PackError(in + ": " + refusal);
    const size_t row = size_t(img.width()) * 3;
    std::vector<uint8_t> rgb(row * size_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
        std::copy_n(img.constScanLine(y), row, rgb.begin() + long(row * size_t(y)));
    const std::vector<uint8_t> file = qmo::EncodeGctFile(rgb.data(), img.width(), img.height(), how.method, how.best);
    QSaveFile f(QString::fromStdString(out));
    if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) !=
                                             qint64(file.size()) || !f.commit())
        throw PackError(out + ": cannot write: " + f.errorString().toStdString());
}

}  // namespace

int PackCommand(const std::vector<std::string>& args) {
    PackSettings how;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string method;
        if (a == "--method" && i + 1 < args.size()) method = args[++i];
        else if (a.rfind("--method=", 0) == 0) method = a.substr(9);
        else if (a == "--best") how.best = true;
        else if (!a.empty() && a[0] == '-') return -1;
        else files.push_back(a);
        if (method.empty()) continue;
        if (method == "lz") how.method = qmo::BlockMethod::Lz;
        else if (method == "zlib") how.method = qmo::BlockMethod::Zlib;
        else if (method == "stored") how.method = qmo::BlockMethod::Stored;
        else return -1;
    }
    if (files.size() != 2) return -1;
    try {
        PackOne(files[0], files[1], how);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
