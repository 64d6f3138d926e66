// The GL side of qmotool (GuiModule.h): the viewer's picture of a model in an
// offscreen context. No Qt: a ".bmp" texture is read by the reader the program gives.
#include "GuiModule.h"
#include "Version.h"

#include "platform/BitmapRgb.h"
#include "platform/FilesReplaced.h"
#include "platform/FsPath.h"
#include "platform/Paths.h"
#include "view/ModelPicture.h"
#include "view/OffscreenGl.h"

#include <GL/gl.h>

#include <cstring>
#include <filesystem>
#include <optional>

namespace qmotool {

namespace {

Picture RenderModel(const ModelRequest& r, const qmo::TextSink& warn) {
    qmo::RequireRegularInput(r.model);
    std::string dir = r.gameDir;
    if (dir.empty()) dir = qmo::PathString(std::filesystem::absolute(qmo::FsPath(r.model)).parent_path());
    std::optional<qmo::TOffscreenGl> gl;  // declared first: the picture's textures go while it is current
    qmo::TModelPicture picture(qmo::MaterialDirIn(dir), warn);
    picture.Load(r.model, r.startingMat);
    gl.emplace(r.width, r.height, r.samples);
    qmo::SetInitialGlState();
    glClearColor(r.background.r, r.background.g, r.background.b, r.background.a);
    picture.Fit(r.width, r.height, r.turn);
    gl->ApplyWindowRowOrder();
    picture.wireframe = r.wireframe;
    picture.axes = r.axes;
    picture.PrepareTextures();
    picture.DrawFrame();
    return {r.width, r.height, 4, gl->ReadPixels()};
}

}  // namespace

const GlModule& LinkedGlModule() {
    static const GlModule table {RenderModel};
    return table;
}

}  // namespace qmotool

#ifdef QMOTOOL_GL_MODULE
namespace {
qmotool::BitmapReader bitmapReader = nullptr;
}

// The module's ".bmp" reader is the program's.
qmo::BitmapRgb qmo::ReadBitmapRgb(const std::string& systemPath) { return bitmapReader(systemPath); }

// The module's one entry: the table, for the qmotool of the same build only.
extern "C" __attribute__((visibility("default"))) const qmotool::GlModule* qmotool_gl_module(
    const char* version, qmotool::BitmapReader reader) {
    if (std::strcmp(version, qmo::kProgramVersion) != 0 || !reader) return nullptr;
    bitmapReader = reader;
    return &qmotool::LinkedGlModule();
}
#endif
