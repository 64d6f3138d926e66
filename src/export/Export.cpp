#include "export/Export.h"

#include "export/ExportScene.h"
#include "export/OutputFiles.h"
#include "mesh/ModelReader.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FilesReplaced.h"
#include "platform/Paths.h"
#include "platform/FsPath.h"

#include <filesystem>
#include <memory>

namespace qmo {

std::string MaterialDirFor(const std::string& modelPath, const std::string& gameDir) {
    return MaterialDirIn(gameDir.empty() ? PathString(FsPath(modelPath).parent_path()) : gameDir);
}

namespace {

void RefuseToOverwrite(const std::string& input, const std::vector<std::string>& outputs) {
    for (const std::string& out : outputs) qmo::RefuseToOverwrite(input, out);
}

}  // namespace

void ExportModel(const std::string& modelPath, const std::string& outPath, ExportFormat format,
                 const ExportOptions& options, const TextSink& warn) {
    std::vector<std::string> outputs = SideFilesOf(outPath, format);
    outputs.push_back(outPath);
    RefuseToOverwrite(modelPath, outputs);
    RequireRegularInput(modelPath);
    for (const std::string& out : outputs) OutputTarget(out);  // refused before any work

    auto store = std::make_unique<MeshStore>();
    ModelSummary model;
    UntypedFile in;  // closed by the reader, or here on an error
    in.OpenRead(modelPath);
    ReadModel(in, options.startingMat, *store, model, TableBounds::CheckedFirst);
    // Each image is encoded on the thread that decoded it, while others still decode.
    FaceImages images = LoadFaceImages(*store, MaterialDirFor(modelPath, options.gameDir), FileExists, warn,
                                       options.pngThreads, [](TextureImage& img) {
                                           img.png = EncodePng(img);
                                           img.rgb = {};  // only the PNG is written: its memory serves the next image
                                       });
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
    EntryOf(format).write(scene, pngs, outPath, options.generator);
    files.Commit();
}

}  // namespace qmo
