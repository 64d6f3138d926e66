/*
 * Draws a mesh in fixed-function GL on whichever context is current. The initial state is set once
 * per context; a viewport reset clears both matrices, so the fit and turn have to be applied after
 * it. A frame then clears the buffers, may turn the model further and draws it, with textures
 * prepared before any face is bound or sent. The matrix functions leave the model-view matrix
 * selected or rely on its being so.
 */
#include "view/Renderer.h"

#include "mesh/Fit.h"

#include <GL/gl.h>

namespace qmo {

void SetInitialGlState() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_TEXTURE_2D);
}

void ResetViewport(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ApplyFitAndTurn(const MeshStore& store, bool scale, bool rotate, Vec3 turn) {
    glMatrixMode(GL_MODELVIEW);
    // Each call multiplies on the right, so a vertex is turned about Z first, then Y, then X, and
    // scaled last.
    if (scale)
        if (const auto factor = FitScale(store)) glScalef(*factor, *factor, *factor);
    if (rotate) {
        glRotatef(turn.x, 1, 0, 0);
        glRotatef(turn.y, 0, 1, 0);
        glRotatef(turn.z, 0, 0, 1);
    }
}

void ClearFrame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

void TurnModel(float angle, bool x, bool y, bool z) {
    // Several ticks make one turn about their diagonal, not one turn per axis: x and y give the
    // axis (1, 1, 0), which GL normalises. Without the test the axis would have no direction.
    if (x || y || z) glRotatef(angle, x ? 1.0f : 0.0f, y ? 1.0f : 0.0f, z ? 1.0f : 0.0f);
}

void PrepareTextures(TextureSet& textures, RenderHost& host) {
    const MeshStore& s = host.Store();
    // The count is tested first, as an empty store has no face 0 to ask for its material.
    if (s.face.Count() > 0 && s.face[0].material != textures.PreparedMaterial()) {
        textures.SelectTexture(s.face[0].material, host);
        host.RestoreContext();
    }
}

void DrawModel(TextureSet& textures, RenderHost& host) {
    // GL keeps these modes between frames, so both branches set all four, or a change of the tick
    // would leave some behind.
    if (host.WireframeChecked()) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    } else {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
    PrepareTextures(textures, host);
    const MeshStore& s = host.Store();
    const bool shown = host.Shown();
    // Set anew each frame, because the axes leave the colour white.
    glColor3f(0.7f, 0.7f, 0.7f);
    if (host.replayFaces) {
        // A run's faces share its material: binding it once before the run binds and
        // logs what binding each of them would.
        for (const FaceRecording::Run& run : host.Recording().RunsFor(s)) {
            if (textures.MultiTexture()) textures.BindMaterial(run.material, host);
            if (shown) host.Recording().Send(s, run);
        }
    } else {
        for (int32_t i = s.face.Count() - 1; i >= 0; --i) {
            if (!s.FaceDrawable(i)) continue;  // an index outside the filled tables is never followed
            // Binding goes on even when nothing is shown; only the sending of faces depends on
            // that.
            if (textures.MultiTexture()) textures.BindMaterial(s.face[i].material, host);
            if (shown) SendFace(s, i);
        }
    }
    if (shown && host.AxesChecked()) {
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_LINES);
        glColor3f(1, 1, 1);
        glVertex3f(0, 0, 0);
        glVertex3f(10000, 0, 0);
        glVertex3f(0, 0, 0);
        glVertex3f(0, 10000, 0);
        glVertex3f(0, 0, 0);
        glVertex3f(0, 0, 10000);
        glEnd();
        glEnable(GL_TEXTURE_2D);
    }
}

}  // namespace qmo
