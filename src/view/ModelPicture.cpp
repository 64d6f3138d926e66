#include "view/ModelPicture.h"

#include "mesh/ModelCaption.h"
#include "mesh/ModelReader.h"
#include "platform/Exceptions.h"
#include "texture/GctFile.h"

#include <string_view>

namespace qmo {

TModelPicture::TModelPicture(std::string materialDir, TextSink warn)
    : store_(std::make_unique<MeshStore>()), materialDir_(std::move(materialDir)), warn_(std::move(warn)) {
    replayFaces = false;  // a picture is one frame: recording its faces first would only add to it
}

TModelPicture::~TModelPicture() {
    Recording().Release();
    textures_.ReleaseGl();
}

void TModelPicture::Load(const std::string& path, MaterialNumber startingMat) {
    store_->ClearForNewModel();
    LoadMesh(path, startingMat, *store_, none_, TableBounds::CheckedFirst);
    SetCaption(ModelCaption(*store_));
}

void TModelPicture::Fit(int width, int height, Vec3 turn) {
    ResetViewport(width, height);
    ApplyFitAndTurn(*store_, true, true, turn);
}

void TModelPicture::PrepareTextures() {
    quiet_.last.clear();
    try {
        qmo::PrepareTextures(textures_, *this);
    } catch (const std::exception& e) {
        // The texture step logs "PATH..." before it reads each ".gct" file, and
        // "Loading BMP texture PATH..." before the ".bmp".
        const std::string& line = quiet_.last;
        if (line.size() <= 3 || line.compare(line.size() - 3, 3, "...") != 0) throw;
        std::string path = line.substr(0, line.size() - 3);
        constexpr std::string_view bitmap = "Loading BMP texture ";
        if (path.starts_with(bitmap)) path.erase(0, bitmap.size());
        throw TextureReadError(path, e);
    }
}

void TModelPicture::DrawFrame() {
    ClearFrame();
    DrawModel(textures_, *this);
}

// As the wireframe item's click: tick it and draw a frame at once. The frame that was
// being drawn then goes on over it in wireframe mode, as the view's does.
void TModelPicture::SwitchToWireframe() {
    wireframe = !wireframe;
    DrawFrame();
}

}  // namespace qmo
