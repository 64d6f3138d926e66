#pragma once
// What qmotool needs of Qt and GL, behind one table: the viewer's ".bmp" reader,
// pack's image reader, a texture scaled for a thumbnail, a thumbnail's file URI and
// the viewer's picture of a model. On Linux the table lives in a module of its own,
// "qmotool-gui.so", loaded by the first command that needs it, so that the others
// (export, info, texture, import) start without Qt's and GL's libraries; where everything is linked statically
// (Windows) the table is linked in. The module keeps no state of the program's: files
// are written, staged and removed on this side only.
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
    // RGBA; null where this build has no GL pictures. The model's warnings go to `warn`.
    Picture (*renderModel)(const ModelRequest& request, const qmo::TextSink& warn);
    // A file:// URI's path as the bytes it encodes ("%FF" is the byte 0xFF); nothing
    // for another kind of URI.
    std::optional<std::string> (*localFileOfUri)(const std::string& uri);
};

// The table, the module loaded on the first call; raises qmo::Exception when the
// module cannot be loaded.
const GuiModule& Gui();

// The table itself (the module's side of the seam).
const GuiModule& LinkedGuiModule();

}  // namespace qmotool
