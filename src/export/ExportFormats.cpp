/*
 * Maps each export format to its extension, its side files and its writer, all from one table.
 * Lookups by format or by path walk that table, so a format added there is found by both, and
 * callers write through the entry's function without a switch of their own.
 */
#include "export/ExportFormats.h"

#include "export/GltfWriter.h"
#include "export/ObjWriter.h"
#include "platform/Paths.h"
#include "platform/FsPath.h"

#include <filesystem>

namespace qmo {
namespace {

void WriteGlbFile(const ExportScene& scene, const EncodedImages& pngs, const std::string& outPath,
                  const std::string& generator) {
    SaveBytes(outPath, GlbBytes(scene, pngs, generator));  // images inside: no side file
}

const std::vector<ExportFormatEntry> kFormats {
    {ExportFormat::Glb, ".glb", {}, WriteGlbFile},
    {ExportFormat::Gltf, ".gltf", {".bin"}, WriteGltfFiles},
    {ExportFormat::Obj, ".obj", {".mtl"}, WriteObjFiles},
};

}  // namespace

std::span<const ExportFormatEntry> ExportFormats() { return kFormats; }

const ExportFormatEntry& EntryOf(ExportFormat format) {
    for (const ExportFormatEntry& e : kFormats)
        if (e.format == format) return e;
    return kFormats.front();  // every enumerator has an entry
}

std::optional<ExportFormat> ExportFormatOf(const std::string& path) {
    // Lower-cased first, so "SHIP.GLB" matches ".glb"; a path without an extension gives "" and
    // matches no entry.
    const std::string ext = AsciiLower(PathString(FsPath(path).extension()));
    for (const ExportFormatEntry& e : kFormats)
        if (ext == e.extension) return e.format;
    return std::nullopt;
}

const char* ExtensionOf(ExportFormat format) { return EntryOf(format).extension; }

std::vector<std::string> SideFilesOf(const std::string& outPath, ExportFormat format) {
    const std::filesystem::path p = FsPath(outPath);
    // Only the last extension goes: "out/ship.v2.gltf" gives "out/ship.v2", hence
    // "out/ship.v2.bin".
    const std::string base = PathString(p.parent_path() / p.stem());
    std::vector<std::string> files;
    for (const char* ext : EntryOf(format).sideExtensions) files.push_back(base + ext);
    return files;
}

}  // namespace qmo
