#include "view/MouseControl.h"

#include <GL/gl.h>

#include <cstdlib>

namespace qmo {
namespace {

// Left-multiplies the model-view matrix by what `op` builds from the identity.
template <typename Op>
void InScreenSpace(Op op) {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glLoadIdentity();
    op();
    glMultMatrixf(m);
}

}  // namespace

void ApplyMouseStep(const MouseStep& step, int width, int height) {
    glMatrixMode(GL_MODELVIEW);
    if (step.kind == MouseStep::Turn) {
        // The view looks along +z, so the near side follows the pointer when a drag to
        // the right turns negatively about y and a drag downwards negatively about x.
        InScreenSpace([&] {
            glRotatef(-kDegreesPerPixel * step.dy, 1, 0, 0);
            glRotatef(-kDegreesPerPixel * step.dx, 0, 1, 0);
        });
    } else if (step.kind == MouseStep::Move && width > 0 && height > 0) {
        InScreenSpace([&] {
            glTranslatef(2.0f * step.dx / static_cast<float>(width), -2.0f * step.dy / static_cast<float>(height), 0);
        });
    }
}

void ApplyWheelNotches(int notches) {
    glMatrixMode(GL_MODELVIEW);
    const float step = 2.0f;  // the keypad's step without Ctrl
    const float k = notches > 0 ? 0.525f * step : 1.9f / step;
    for (int i = std::abs(notches); i > 0; --i) glScalef(k, k, k);
}

}  // namespace qmo
