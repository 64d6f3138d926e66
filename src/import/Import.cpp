/*
 * Runs an import from path to path: it picks a reader by the extension, passes the mesh to the
 * builder and saves the encoded file. ImportModel tests the output and reads the template before
 * it reads the input. Saving comes last, after the whole model has been built and encoded, so an
 * error on the way never reaches SaveBytes. Both readers end in the same ImportedMesh, so the
 * later steps do not depend on the format.
 */
#include "import/Import.h"

#include "export/OutputFiles.h"
#include "import/GltfImport.h"
#include "import/ModelBuilder.h"
#include "import/ObjImport.h"
#include "import/StoreModel.h"
#include "mesh/ModelDecoder.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FilesReplaced.h"
#include "platform/Paths.h"

#include <filesystem>
#include <optional>

namespace qmo {
namespace {

// Larger inputs are no model the viewer could hold, even with their images inside.
constexpr uint64_t kMaxInputBytes = uint64_t {1} << 30;

std::vector<uint8_t> ReadInput(const std::string& path) {
    RequireRegularInput(path);  // no pipe or device that blocks or never ends
    UntypedFile f;
    f.OpenRead(path);
    if (f.Size() > kMaxInputBytes) throw Exception(path + ": larger than 1 GiB, no model the viewer could hold");
    std::vector<uint8_t> bytes(size_t(f.Size()));
    // The file may have become shorter since its size was asked; the buffer is cut to the count
    // that was read.
    bytes.resize(f.ReadCounted(bytes.data(), bytes.size()));
    return bytes;
}

// A material library beside the OBJ: a regular file of bounded size, or none.
std::optional<std::string> ReadLibrary(const std::filesystem::path& dir, const std::string& name) {
    const std::filesystem::path path = dir / name;
    std::error_code ec;
    // ec is tested last because file_size sets it.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > uintmax_t(kMaxInputBytes) || ec)
        return std::nullopt;
    try {
        const std::vector<uint8_t> bytes = ReadInput(path.string());
        return std::string(bytes.begin(), bytes.end());
    } catch (const Exception&) {
        // ReadInput tests again and may throw, for instance when the file goes away meanwhile;
        // that too counts as no library.
        return std::nullopt;
    }
}

}  // namespace

void ImportModel(const std::string& inPath, const std::string& outPath, const ImportOptions& options,
                 LineSink& account) {
    RefuseToOverwrite(inPath, outPath);
    if (!options.templatePath.empty()) RefuseToOverwrite(options.templatePath, outPath);
    OutputTarget(outPath);  // a pipe, device or folder is refused before any work
    const std::string ext = AsciiLower(std::filesystem::path(inPath).extension().string());
    if (ext != ".glb" && ext != ".gltf" && ext != ".obj")
        throw Exception("import reads .glb, .gltf or .obj, not '" + inPath + "'");
    std::optional<ModelFile> templ;
    if (!options.templatePath.empty()) {
        RequireRegularInput(options.templatePath);
        templ = ReadModelFile(options.templatePath);
    }

    // Has to outlive the reading, as GltfSource points into this buffer.
    const std::vector<uint8_t> bytes = ReadInput(inPath);
    ImportedMesh mesh;
    if (ext == ".obj") {
        const std::filesystem::path dir = std::filesystem::path(inPath).parent_path();
        mesh = ReadObjModel(std::string(bytes.begin(), bytes.end()), inPath,
                            [&](const std::string& name) { return ReadLibrary(dir, name); });
    } else {
        GltfSource source;
        source.data = bytes.data();
        source.size = bytes.size();
        source.binary = ext == ".glb";
        // Made absolute since a bare "model.gltf" has an empty parent path, and an empty baseDir
        // would mean that no buffer files are read.
        source.baseDir = std::filesystem::absolute(inPath).parent_path().string();  // bytes, as given
        source.label = inPath;
        mesh = ReadGltfModel(source);
    }
    const ModelFile model = BuildModelFile(mesh, templ ? &*templ : nullptr, options.startingMat, account);
    SaveBytes(outPath, EncodeModelFile(model));
}

void SaveStoreAsModel(const MeshStore& store, MaterialNumber startingMat, const std::string& loadedPath,
                      const std::string& outPath) {
    // ModelFileFromStore takes a sink for its account; this one drops the lines.
    struct Quiet : LineSink {
        void LogLine(const std::string&) override {}
    } quiet;
    SaveBytes(outPath, EncodeModelFile(ModelFileFromStore(store, startingMat, loadedPath, quiet)));
}

}  // namespace qmo
