#pragma once
// The export's formats, one entry each: a new format is one entry here and one writer.
#include "export/ExportScene.h"
#include "export/OutputFiles.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qmo {

enum class ExportFormat { Glb, Gltf, Obj };

// Writes OUT and its side files through SaveBytes/SaveText, so one ExportFiles holds them all.
using ExportWriter = void (*)(const ExportScene& scene, const EncodedImages& pngs, const std::string& outPath,
                              const std::string& generator);

struct ExportFormatEntry {
    ExportFormat format;
    const char* extension;                       // of OUT, lower case: ".glb"
    std::vector<const char*> sideExtensions;     // files named OUT's stem + this, beside OUT (images aside)
    ExportWriter write;
};

std::span<const ExportFormatEntry> ExportFormats();
const ExportFormatEntry& EntryOf(ExportFormat format);

// By the path's extension, ignoring case; nothing for any other extension.
std::optional<ExportFormat> ExportFormatOf(const std::string& path);
const char* ExtensionOf(ExportFormat format);  // ".glb", ".gltf", ".obj"

// The files an export to OUT writes besides OUT itself and its images.
std::vector<std::string> SideFilesOf(const std::string& outPath, ExportFormat format);

}  // namespace qmo
