#include "export/Export.h"

#include "export/ExportScene.h"
#include "export/GltfWriter.h"
#include "export/ObjWriter.h"
#include "export/OutputFiles.h"
#include "mesh/ModelReader.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FilesReplaced.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <filesystem>
#include <memory>

namespace qmo {

std::optional<ExportFormat> ExportFormatOf(const std::string& path) {
    const std::string ext = AsciiLower(std::filesystem::path(path).extension().string());
    if (ext == ".glb") return ExportFormat::Glb;
    if (ext == ".gltf") return ExportFormat::Gltf;
    if (ext == ".obj") return ExportFormat::Obj;
    return std::nullopt;
}

const char* ExtensionOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::Glb: return ".glb";
    case ExportFormat::Gltf: return ".gltf";
    case ExportFormat::Obj: return ".obj";
    }
    return "";
}

std::string MaterialDirFor(const std::string& modelPath, const std::string& gameDir) {
    return MaterialDirIn(gameDir.empty() ? std::filesystem::path(modelPath).parent_path().string() : gameDir);
}

namespace {

// The files the export writes besides OUT itself (the images are named by material).
std::vector<std::string> SideFiles(const std::string& outPath, ExportFormat format) {
    const std::filesystem::path p(outPath);
    const std::string base = (p.parent_path() / p.stem()).string();
    if (format == ExportFormat::Gltf) return {base + ".bin"};
    if (format == ExportFormat::Obj) return {base + ".mtl"};
    return {};
}

void RefuseToOverwrite(const std::string& input, const std::vector<std::string>& outputs) {
    for (const std::string& out : outputs) qmo::RefuseToOverwrite(input, out);
}

}  // namespace

void ExportModel(const std::string& modelPath, const std::string& outPath, ExportFormat format,
                 const ExportOptions& options, const TextSink& warn) {
    std::vector<std::string> outputs = SideFiles(outPath, format);
    outputs.push_back(outPath);
    RefuseToOverwrite(modelPath, outputs);
    RequireRegularInput(modelPath);
    for (const std::string& out : outputs) OutputTarget(out);  // refused before any work

    auto store = std::make_unique<MeshStore>();
    ModelSummary model;
    UntypedFile in;  // closed by the reader, or here on an error
    in.OpenRead(modelPath);
    ReadModel(in, options.startingMat, *store, model, TableBounds::CheckedFirst);
    FaceImages images = LoadFaceImages(*store, MaterialDirFor(modelPath, options.gameDir), FileExists, warn);
    const ExportScene scene =
        BuildExportScene(*store, FaceRanges(model), std::move(images),
                         options.startingMat);
    if (scene.skippedFaces > 0)
        warn(std::to_string(scene.skippedFaces) +
             " faces skipped: their indices fall outside the tables or their coordinates are not finite");
    // Tools refuse a file with no mesh in it (glTF wants a buffer and a scene).
    if (scene.triangles == 0) throw Exception(modelPath + ": no face to draw, nothing to export");
    const EncodedImages pngs = EncodeShownImages(scene, options.pngThreads);
    ExportFiles files;
    switch (format) {
    case ExportFormat::Glb: SaveBytes(outPath, GlbBytes(scene, pngs, options.generator)); break;
    case ExportFormat::Gltf: WriteGltfFiles(scene, pngs, outPath, options.generator); break;
    case ExportFormat::Obj: WriteObjFiles(scene, pngs, outPath, options.generator); break;
    }
    files.Commit();
}

}  // namespace qmo
