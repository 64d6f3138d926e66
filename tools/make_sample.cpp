// Writes the sample game directory: its models and their "mat" folder, all made here.
#include "mesh/ModelWriter.h"
#include "sample/SampleModels.h"
#include "sample/SampleTextures.h"
#include "texture/GctWriter.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

using namespace sample;

namespace {

// Ends in "/", so names are appended directly; main sets it before the first Save.
QString g_dir;

// QSaveFile writes to a temporary file and commit() puts it in place, so a failed or short write
// leaves an older file as it was.
void Save(const QString& name, const std::vector<uint8_t>& bytes) {
    QSaveFile f(g_dir + name);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !f.commit())
        throw std::runtime_error("cannot write " + (g_dir + name).toStdString() + ": " + f.errorString().toStdString());
}

// The file number is 22000 plus the material's value, padded with zeros to eight digits: value 5
// gives "mat/00022005.gct". The image must be kTextureSize square, because its own size is not
// asked.
void SaveTexture(Material m, const RgbImage& img, qmo::BlockMethod method) {
    Save(QString("mat/%1.gct").arg(22000 + int(m), 8, 10, QChar('0')),
         qmo::EncodeGctFile(img.rgb.data(), kTextureSize, kTextureSize, method, false));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample DIR\n");
        return 2;
    }
    try {
        g_dir = QString::fromLocal8Bit(argv[1]) + "/";
        // mkpath makes the missing parents too, so this one call creates DIR and DIR/mat; it also
        // succeeds when they exist.
        if (!QDir().mkpath(g_dir + "mat")) throw std::runtime_error("cannot create " + std::string(argv[1]) + "/mat");

        // The first in the list (what "qmoview 0" opens) reads best as a turning wireframe.
        Save("airship.qmo", qmo::EncodeModelFile(Airship()));
        Save("asteroid.qmo", qmo::EncodeModelFile(Asteroid()));
        Save("barrel.qmo", qmo::EncodeModelFile(Barrel()));
        Save("flag.qmo", qmo::EncodeModelFile(Banner()));   // a bitmap only
        Save("helm.qmo", qmo::EncodeModelFile(Helm()));     // no texture at all

        // Every block kind the reader takes: LZ chunks, stored whole, zlib.
        SaveTexture(kPlanks, Planks(), qmo::BlockMethod::Lz);
        SaveTexture(kPlates, Plates(), qmo::BlockMethod::Lz);
        SaveTexture(kStone, Stone(), qmo::BlockMethod::Zlib);
        SaveTexture(kEmblem, Emblem(), qmo::BlockMethod::Stored);
        SaveTexture(kCanvas, Canvas(), qmo::BlockMethod::Lz);
        SaveTexture(kStripes, Stripes(), qmo::BlockMethod::Zlib);
        SaveTexture(kGlass, Glass(), qmo::BlockMethod::Stored);
        // Named by the same numbering, for material 7, but saved here because SaveTexture writes
        // .gct files only.
        QSaveFile bmp(g_dir + "mat/00022007.bmp");
        if (!bmp.open(QIODevice::WriteOnly) || !BannerBitmap().save(&bmp, "BMP") || !bmp.commit())
            throw std::runtime_error("cannot write the banner bitmap: " + bmp.errorString().toStdString());
    } catch (const std::exception& e) {
        // Files are committed one by one, so those saved before the failure stay.
        std::fprintf(stderr, "make_sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
