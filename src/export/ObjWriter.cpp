#include "export/ObjWriter.h"

#include "export/OutputFiles.h"
#include "export/RoundTrip.h"
#include "export/SideFiles.h"
#include "platform/FsPath.h"

#include <filesystem>

#include <charconv>
#include <vector>

namespace qmo {
namespace {

// Shortest text that reads back as the same float, "." whatever the locale.
void Num(std::string& out, float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out += ' ';
    out.append(buf, r.ptr);
}

// One line per statement: no line breaks or leading blanks in a name.
std::string ObjName(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = '_';
    return s;
}

}  // namespace

void WriteObjFiles(const ExportScene& scene, const EncodedImages& pngs, const std::string& outPath,
                   const std::string& generator) {
    const std::filesystem::path out = FsPath(outPath);
    const std::string dir = out.has_parent_path() ? PathString(out.parent_path()) + "/" : std::string();
    const std::string mtlName = PathString(out.stem()) + ".mtl";

    const std::vector<SideImage> images = PlaceSideImages(dir, PathString(out.stem()), scene, pngs);
    SaveSideImages(dir, images, pngs);
    std::string mtl = "# " + generator + "\n";
    for (const ExportMaterial& m : scene.materials) {
        mtl += "\nnewmtl " + m.name + "\n";
        // The viewer's untextured grey as the glTF export writes it: linear, shown as 0.7.
        mtl += m.image >= 0 ? "Kd 1 1 1\n" : "Kd 0.448 0.448 0.448\n";
        mtl += "Ka 0 0 0\nKs 0 0 0\nd 1\nillum 1\n";
        if (m.image >= 0) mtl += "map_Kd " + images[size_t(m.image)].name + "\n";
        if (m.image >= 0 && scene.images[size_t(m.image)].transposed) {  // for the way back
            const TextureImage& img = scene.images[size_t(m.image)];
            mtl += std::string("# ") + kBitmapExtra + " " + std::to_string(img.width) + " " + std::to_string(img.height) + "\n";
        }
    }
    SaveText(dir + mtlName, mtl);

    std::string obj = "# " + generator + "\nmtllib " + mtlName + "\n";
    size_t next = 1;  // OBJ indices count from 1, over the whole file
    for (const ExportObject& o : scene.objects) {
        obj += "o " + (o.name.empty() ? std::string("object") : ObjName(o.name)) + "\n";
        for (const ExportPrimitive& p : o.primitives) {
            for (const ExportVertex& c : p.vertices) {
                obj += 'v';
                for (float v : c.position) Num(obj, v);
                obj += "\nvt";
                Num(obj, c.uv[0]);
                Num(obj, 1.0f - c.uv[1]);
                obj += "\nvn";
                for (float v : c.normal) Num(obj, v);
                obj += '\n';
            }
            obj += "usemtl " + scene.materials[size_t(p.material)].name + "\n";
            for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                obj += 'f';
                for (size_t k = 0; k < 3; ++k) {
                    const std::string i = std::to_string(next + p.indices[t + k]);
                    obj += ' ' + i + '/' + i + '/' + i;
                }
                obj += '\n';
            }
            next += p.vertices.size();
        }
    }
    SaveText(outPath, obj);  // last: the .obj is never there without its files
}

}  // namespace qmo
