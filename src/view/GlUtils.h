#pragma once
// The OpenGL context of the one GL window: create, release, swap; its pixel format
// in view/PixelFormat.h. The bitmap texture of the same unit
// lives in texture/GlTexture.h.
#include "texture/GlTexture.h"
#include "view/PixelFormat.h"

class QOpenGLContext;
class QWindow;

namespace qmo {

// The module's two handles: the GL window and its rendering context.
extern QWindow* glDeviceContext;
extern QOpenGLContext* glRenderContext;

// The description of the format obtained by the last GlCreateContext.
const PixelFormatDescription& GlObtainedFormat();

void GlSetupPixelFormat(QWindow* window);
void GlCreateContext(QWindow* window);   // creates the window if needed; the context is current afterwards
void GlReleaseContext(QWindow* window);  // nothing is current afterwards
bool GlMakeCurrent();
void GlSwapBuffers();

}  // namespace qmo
