#include "view/ModelPicture.h"

#include "mesh/ModelReader.h"

namespace qmo {

TModelPicture::TModelPicture(std::string materialDir, Warn warn)
    : store_(std::make_unique<MeshStore>()), materialDir_(std::move(materialDir)), warn_(std::move(warn)) {
    replayFaces = false;  // a picture is one frame: recording its faces first would only add to it
}

TModelPicture::~TModelPicture() {
    Recording().Release();
    textures_.ReleaseGl();
}

void TModelPicture::Load(const std::string& path, MaterialNumber startingMat) {
    store_->ClearForNewModel();
    LoadMesh(path, startingMat, *store_, quiet_, [this](const std::string& c) { SetCaption(c); });
}

void TModelPicture::Fit(int width, int height, Vec3 turn) {
    ResetViewport(width, height);
    ApplyFitAndTurn(*store_, true, true, turn);
}

void TModelPicture::PrepareTextures() { qmo::PrepareTextures(textures_, *this); }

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
