#pragma once
// The viewer's picture of a model without the viewer: the store, the texture set and
// the menu ticks of a model view, drawn by the shared frame drawing into whatever GL
// context is current (an offscreen one in qmotool). Message boxes become warnings.
#include "mesh/MeshStore.h"
#include "platform/LineSink.h"
#include "view/Renderer.h"

#include <functional>
#include <memory>
#include <string>

namespace qmo {

class TModelPicture : public RenderHost {
public:

    // `materialDir` as the view's MaterialDir: the game directory followed by "mat/".
    TModelPicture(std::string materialDir, TextSink warn);
    ~TModelPicture() override;  // frees the texture objects and the recorded faces: the context must still be current

    // Reads the model as the viewer's load does, a table that cannot lie inside the
    // file refused before it is read.
    void Load(const std::string& path, MaterialNumber startingMat);
    // The view after a resize to width x height and the fit: the fit scale, then
    // `turn` degrees about X, Y and Z in that order, as the initial rotation is applied.
    void Fit(int width, int height, Vec3 turn);
    // What the first frame's texture step does: prepares the set for the first face's
    // material unless it is prepared already (or wireframe drawing is on). A texture
    // that cannot be read fails with "Cannot read the texture PATH: reason".
    void PrepareTextures();
    // One frame without a turn: clear, then the model with its textures and axes.
    void DrawFrame();

    bool wireframe = false;
    bool axes = false;

    const MeshStore& Store() const override { return *store_; }
    TextureSet& Textures() { return textures_; }

    // RenderHost
    const std::string& MaterialDirectory() const override { return materialDir_; }
    bool WireframeChecked() const override { return wireframe; }
    void SwitchToWireframe() override;
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    LineSink& Log() override { return quiet_; }
    void ShowMessageBox(const std::string& text) override { warn_(text); }
    bool AxesChecked() const override { return axes; }

private:
    // The viewer's account lines have no place in a picture; the last one names the
    // texture file being read when a read fails.
    struct LastLine : LineSink {
        std::string last;
        void LogLine(const std::string& text) override { last = text; }
    };

    struct NoLines : LineSink {
        void LogLine(const std::string&) override {}
        bool DropsLines() const override { return true; }
    };

    LastLine quiet_;
    NoLines none_;  // the model's load
    std::unique_ptr<MeshStore> store_;
    TextureSet textures_;
    std::string materialDir_;
    TextSink warn_;
    std::string caption_;
};

}  // namespace qmo
