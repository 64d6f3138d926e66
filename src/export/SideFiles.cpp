#include "export/SideFiles.h"

#include "platform/Exceptions.h"
#include "platform/FsPath.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace qmo {
namespace {

enum class Slot { Free, Same, Taken };

Slot Check(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    // A link that leads nowhere is somebody's too.
    const std::filesystem::path p = FsPath(path);
    if (std::filesystem::symlink_status(p, ec).type() == std::filesystem::file_type::not_found) return Slot::Free;
    const auto st = std::filesystem::status(p, ec);
    // Anything else but a regular file of that size holds something else: never touched.
    if (st.type() != std::filesystem::file_type::regular || std::filesystem::file_size(p, ec) != bytes.size())
        return Slot::Taken;
    std::ifstream in(p, std::ios::binary);
    const std::vector<uint8_t> have {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return in.bad() || have != bytes ? Slot::Taken : Slot::Same;
}

constexpr int kMaxVariants = 1000;  // "-2" to "-1000": past that the folder is refused

// The name as a glTF URI and an MTL map take it without escapes: bytes other than
// letters, digits, '.', '_', '-' and '~' (spaces, '#', '%', non-ASCII) become '_'.
std::string PlainName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) && u < 0x80) && c != '.' && c != '_' && c != '-' && c != '~') c = '_';
    }
    return out;
}

}  // namespace

std::vector<SideImage> PlaceSideImages(const std::string& dir, const std::string& outStem, const ExportScene& scene,
                                       const EncodedImages& pngs) {
    std::vector<SideImage> out(scene.images.size());
    std::set<std::string> used;
    for (size_t i = 0; i < scene.images.size(); ++i) {
        if (pngs[i].empty()) continue;
        const std::string base = PlainName(outStem) + "." + scene.images[i].stem;
        for (int n = 1; out[i].name.empty(); ++n) {
            if (n > kMaxVariants)
                throw Exception("Cannot write " + dir + base + ".png: " + std::to_string(kMaxVariants) +
                                " files of that name hold other images");
            const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
            if (used.count(name)) continue;
            const Slot slot = Check(dir + name, pngs[i]);
            if (slot == Slot::Taken) continue;
            out[i] = {name, slot == Slot::Free};
            used.insert(name);
        }
    }
    return out;
}

void SaveSideImages(const std::string& dir, const std::vector<SideImage>& names, const EncodedImages& pngs) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].write) SaveBytes(dir + names[i].name, pngs[i]);
}

}  // namespace qmo
