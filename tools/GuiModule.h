#pragma once
// What qmotool needs of Qt and of GL, behind two tables. QtGui's: the viewer's ".bmp"
// reader, pack's image reader, a texture scaled for a thumbnail, a thumbnail's file
// URI. GL's: the viewer's picture of a model, which needs no Qt (a ".bmp" texture is
// read through the first table). On Linux each table lives in a module of its own,
// "qmotool-gui.so" and "qmotool-gl.so", loaded by the first command that needs it, so
// that the others (export, info, texture, import) start without those libraries and a
// picture of a ".gct"-textured model without Qt's; where everything is linked
// statically (Windows) the tables are linked in. The modules keep no state of the
// program's: files are written, staged and removed on this side only.
#include "platform/BitmapRgb.h"
#include "platform/LineSink.h"
#include "mesh/MeshStore.h"
#include "texture/TextureRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qmotool {

// Rows for the PNG writer: `channels` (3: RGB, 4: RGBA) bytes a pixel, no padding,
// the top row first.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<uint8_t> bytes;
};

struct Background {
    float r = 0, g = 0, b = 0, a = 1;
};

// The viewer's picture of a model, as render and thumbnail ask for it.
struct ModelRequest {
    std::string model;
    std::string gameDir;  // empty: the model's directory
    int32_t startingMat = qmo::kDefaultStartingMat;
    int width = 220, height = 220;
    bool wireframe = false, axes = false;
    qmo::Vec3 turn {0, 0, 0};
    Background background;
    int samples = 0;
};

// An image file read as RGB rows; `transparent` when a pixel's alpha was not 255.
struct RgbImage {
    bool read = false;  // false: not an image Qt reads
    bool transparent = false;
    Picture rgb;
};

struct GuiModule {
    // The viewer's own reader; raises EBitmapError.
    qmo::BitmapRgb (*readBitmap)(const std::string& systemPath);
    // PNG or any image Qt reads, from its bytes.
    RgbImage (*readImage)(const std::vector<uint8_t>& bytes);
    // Scaled smoothly to fit size x size, aspect kept (RGB or RGBA, as the scaling gives).
    Picture (*fitImage)(const Picture& rgb, int size);
    // A file:// URI's path as the bytes it encodes ("%FF" is the byte 0xFF); nothing
    // for another kind of URI.
    std::optional<std::string> (*localFileOfUri)(const std::string& uri);
};

struct GlModule {
    // RGBA. The model's warnings go to `warn`.
    Picture (*renderModel)(const ModelRequest& request, const qmo::TextSink& warn);
};

// How the GL module reads a ".bmp" texture: qmo::ReadBitmapRgb of the program that
// loads it (qmotool's goes through Gui()).
using BitmapReader = qmo::BitmapRgb (*)(const std::string& systemPath);

// The tables, each module loaded on the first call; raise qmo::Exception when the
// module cannot be loaded. Gl() exists where this build has GL pictures.
const GuiModule& Gui();
const GlModule& Gl();

// The tables themselves (the modules' side of the seam).
const GuiModule& LinkedGuiModule();
const GlModule& LinkedGlModule();

}  // namespace qmotool
