#pragma once
// qmotool's picture commands: `render` (the viewer's picture of a model, offscreen)
// and `thumbnail` (for file managers: a model or a texture as a small PNG).
#include <chrono>
#include <string>
#include <vector>

// The commands' lines of the usage text and their paragraphs of the help text, as
// literals that the usage text is put together from.
#define QMOTOOL_PICTURE_USAGE \
    "       qmotool render [--starting-mat N] [--game-dir DIR] [--size W[xH]] [--wireframe]\n" \
    "                      [--axes] [--turn X,Y,Z] [--background transparent|black|#RRGGBB]\n" \
    "                      [--samples N] MODEL.qmo OUT.png\n" \
    "       qmotool thumbnail [-s SIZE] INPUT OUTPUT.png\n"
#define QMOTOOL_PICTURE_HELP \
    "render   draws the model as the viewer's first frame after loading shows it with\n" \
    "         wireframe off: textured from DIR/mat/ (default: the model's directory),\n" \
    "         fitted, not turned, on black, 220 x 220 pixels (up to 4096 x 4096).\n" \
    "         --turn turns it by degrees about X, Y and Z in that order, as the\n" \
    "         viewer's initial rotation does; --wireframe and --axes as the view's\n" \
    "         menu; --samples N smooths edges with N samples a pixel (off by default,\n" \
    "         so the picture is the viewer's). Where the viewer would fall back to\n" \
    "         wireframe, so does the picture, with the viewer's message on standard\n" \
    "         error. A transparent background has alpha 0 wherever no face is drawn.\n" \
    "thumbnail for file managers: a .qmo is rendered on a transparent background,\n" \
    "         SIZE x SIZE (default 256); a .gct is its texture scaled to fit SIZE,\n" \
    "         aspect kept. INPUT is a path or a file:// URI; any other kind of file\n" \
    "         is refused, as is anything but a regular file. One that has not\n" \
    "         finished in 10 s ends with an error and no OUTPUT.\n" \
    "         Both draw with EGL (a GPU device, else Mesa's surfaceless platform)\n" \
    "         into an offscreen framebuffer: no X server or Wayland display needed.\n"

namespace qmotool {

// A thumbnail not finished by then ends with an error and no file.
constexpr std::chrono::milliseconds kThumbnailLimit {10000};

// Exit status: 0, 1 (an error; its text went to standard error) or 2 (usage).
// Errors of the viewer's readers are raised to the caller.
int Render(const std::vector<std::string>& args);
int Thumbnail(const std::vector<std::string>& args);

}  // namespace qmotool
