#pragma once
// The frame drawing shared by the model view and the offscreen pictures: it draws the
// mesh store with its texture set into whatever GL context is current. No window,
// no widget: the host says what the view's menu ticks are and where lines and
// messages go.
#include "texture/TextureSet.h"
#include "view/FaceRecording.h"

namespace qmo {

// What a frame reads of the view that draws it, besides what the texture set needs.
class RenderHost : public TextureHost {
public:
    virtual bool AxesChecked() const = 0;
    // Called after the texture set was prepared: a message box or a nested frame may
    // have run meanwhile, so the host makes its context current again.
    virtual void RestoreContext() {}
    // False while nothing drawn can be seen (a window not yet mapped or minimised): the
    // frame then prepares and binds the textures and logs as any frame, but sends no
    // faces or axes to GL.
    virtual bool Shown() const { return true; }

    // The faces as recorded in this host's context; the host's destructor releases
    // them while that context is current.
    FaceRecording& Recording() { return recording_; }
    // False: every frame sends its faces one by one again, as the recording replays them.
    bool replayFaces = true;

private:
    FaceRecording recording_;
};

// The state that holds for the context's life: model-view identity, black clear
// colour, depth test, back-face culling and 2D texturing on.
void SetInitialGlState();

// Both matrices the identity and the viewport over the whole drawable.
void ResetViewport(int width, int height);

void ClearFrame();

// A model's first view on the model-view matrix: its fit scale when `scale` (left
// alone when the store has no corners, a single point or non-finite coordinates),
// then when `rotate` `turn` degrees about X, Y and Z in that order.
void ApplyFitAndTurn(const MeshStore& store, bool scale, bool rotate, Vec3 turn);

// The turn of one frame about the ticked axes; nothing when none is ticked.
void TurnModel(float angle, bool x, bool y, bool z);

// The texture step of a frame: prepares the set for the first face's material when it
// differs from the material prepared last.
void PrepareTextures(TextureSet& textures, RenderHost& host);

// The model: the mode switches, the texture set's preparation and per-face binding,
// the faces from the last to the first with their corners reversed, then the axes.
// The faces are recorded the first time a model is drawn and replayed from then on, a
// run of faces of one material at a time, each run after its material's bind.
void DrawModel(TextureSet& textures, RenderHost& host);

}  // namespace qmo
