/*
 * Draws a model, or shrinks a texture, into a PNG file. Render fills a ModelRequest from the
 * options, and Thumbnail fills one with fixed settings; both pass it through RenderModel to
 * WritePng. A texture given to Thumbnail skips the model path and is decoded and scaled instead.
 * Bad arguments raise UsageError before any file is read, and CanWrite is asked before the
 * drawing, so an output that must be refused costs no work. Thumbnail also runs under a time limit
 * that can end the whole process.
 */
#include "PictureCommands.h"
#include "Commands.h"
#include "UsageError.h"

#include "ImageFiles.h"
#include "TerminalText.h"
#include "Watchdog.h"

#include "GuiModule.h"

#include "platform/Format.h"
#include "view/OffscreenGl.h"  // the size bound

#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/FilesReplaced.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/FsPath.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

namespace qmotool {

namespace {

// The whole text must be a number: from_chars skips no spaces and p must reach the end, so "12",
// but not "12px", " 12" or an empty text, is taken. A value too large for int sets ec and gives
// nothing.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end) return std::nullopt;
    return value;
}

// from_chars ignores the locale, so the decimal sign is a point everywhere: "1.5" reads alike on
// all systems.
std::optional<float> ParseFloat(const std::string& text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return value;
}

// The upper bound comes from the offscreen drawing code; the messages that refuse a size spell it
// out as 4096 and must follow it if it changes.
bool InSizeRange(int v) { return v >= 1 && v <= qmo::kMaxOffscreenSize; }

// "#FF8000" gives red 1, green 128/255 (about 0.5), blue 0 and alpha 1. All six digits must be
// used up, so "#12345G" gives nothing.
std::optional<Background> ParseBackground(const std::string& text) {
    if (text == "transparent") return Background {0, 0, 0, 0};
    if (text == "black") return Background {};
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    unsigned rgb = 0;
    const auto [p, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
    if (ec != std::errc() || p != text.data() + 7) return std::nullopt;
    return Background {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                       static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// Handed to the renderer as its message callback; what it says may quote names from the model,
// hence ForTerminal.
void Warn(const std::string& text) { std::cerr << ForTerminal(text, stderr) << '\n'; }

// The viewer's picture of the model, RGBA with the top row first.
Picture RenderModel(const ModelRequest& r) { return Gl().renderModel(r, Warn); }

}  // namespace

// Options not given leave the defaults of ModelRequest in place. The chain below has no final
// else, so an option added to the table in RenderCommand does nothing until it gets a branch here.
int Render(const Arguments& a) {
    ModelRequest r;
    const std::vector<std::string>& files = a.files;
    for (const auto& [name, v] : a.options) {
        if (name == "--wireframe") {
            r.wireframe = true;
        } else if (name == "--axes") {
            r.axes = true;
        } else if (name == "--starting-mat") {
            const auto n = ParseInt(v);
            if (!n) throw UsageError("'" + v + "' is not a valid integer value");
            r.startingMat = *n;
        } else if (name == "--game-dir") {
            r.gameDir = v;
            if (r.gameDir.empty()) throw UsageError("--game-dir needs a directory");
        } else if (name == "--size") {
            // "640x480" has x = 3 and splits into "640" and "480". For "512" find gives npos,
            // substr then takes the whole text, and the height repeats the width. "640x" leaves an
            // empty height, which ParseInt refuses.
            const size_t x = v.find('x');
            const auto w = ParseInt(v.substr(0, x));
            const auto h = x == std::string::npos ? w : ParseInt(v.substr(x + 1));
            if (!w || !h || !InSizeRange(*w) || !InSizeRange(*h))
                throw UsageError("--size wants W or WxH, each from 1 to 4096, not '" + v + "'");
            r.width = *w;
            r.height = *h;
        } else if (name == "--turn") {
            // c2 is searched for only when c1 exists, since npos + 1 would wrap to 0. For
            // "10,20,30" c1 = 2 and c2 = 5, so the middle part is the 2 characters from 3. A
            // fourth number stays in the last part ("30,40") and makes ParseFloat fail.
            const size_t c1 = v.find(','), c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
            const auto x = ParseFloat(v.substr(0, c1));
            const auto y = c1 == std::string::npos ? std::nullopt : ParseFloat(v.substr(c1 + 1, c2 - c1 - 1));
            const auto z = c2 == std::string::npos ? std::nullopt : ParseFloat(v.substr(c2 + 1));
            if (!x || !y || !z) throw UsageError("--turn wants three angles in degrees, X,Y,Z, not '" + v + "'");
            r.turn = {*x, *y, *z};
        } else if (name == "--background") {
            const auto b = ParseBackground(v);
            if (!b) throw UsageError("--background wants transparent, black or #RRGGBB, not '" + v + "'");
            r.background = *b;
        } else if (name == "--samples") {
            const auto n = ParseInt(v);
            if (!n || *n < 0 || *n > 64) throw UsageError("--samples wants 0 to 64, not '" + v + "'");
            r.samples = *n;
        }
    }
    if (files.size() != 2) throw UsageError("render needs MODEL.qmo and OUT.png");
    r.model = files[0];
    // CanWrite has already printed the reason when it says no, so the status is enough.
    if (!CanWrite(files[1], files[0])) return 1;
    return WritePng(RenderModel(r), files[1], files[0]);
}

namespace {

// ext must be lower case and include the point, since just the path's side is lowered.
bool HasExtension(const std::string& path, const char* ext) {
    return qmo::AsciiLower(qmo::PathString(qmo::FsPath(path).extension())) == ext;
}

// A texture by its extension or, as the MIME type may have been found, by its magic.
bool IsGct(const std::string& path) {
    if (HasExtension(path, ".gct")) return true;
    // Zeroed, so that a file shorter than eight bytes cannot match the magic.
    char magic[8] = {};
    try {
        qmo::UntypedFile f;
        f.OpenRead(path);
        f.ReadCounted(magic, sizeof magic);
    } catch (const qmo::Exception&) {
        // Not an error yet: the caller goes on to its extension check and the model reader, which
        // give the message.
        return false;
    }
    // Compares exactly eight bytes, as the array has no room for a terminating zero.
    return std::memcmp(magic, "CRGB____", 8) == 0;
}

}  // namespace

int Thumbnail(const Arguments& a) {
    int size = 256;
    const std::vector<std::string>& files = a.files;
    // Looked up by the long name, although the message speaks of -s: the table in ThumbnailCommand
    // ties the two together.
    if (const auto v = a.Value("--size")) {
        const auto n = ParseInt(*v);
        if (!n || !InSizeRange(*n)) throw UsageError("-s wants a size from 1 to 4096");
        size = *n;
    }
    if (files.size() != 2) throw UsageError("thumbnail needs INPUT and OUTPUT.png");
    std::string input = files[0];
    // From here on input is a plain path; the checks and messages below rely on that.
    if (input.find("://") != std::string::npos) {  // a URI, as file managers pass it
        const auto local = Gui().localFileOfUri(input);
        if (!local) throw UsageError("INPUT is not a local file: " + input);
        input = *local;
    }
    // A file manager waits for the thumbnail: whatever the file, it ends in time.
    const Watchdog watchdog(kThumbnailLimit, [input] {
        const std::string text = ForTerminal(input, stderr) + ": no thumbnail after " +
                                 std::to_string(kThumbnailLimit.count() / 1000) + " s; given up\n";
        // Must come before the exit, which ends the process while the main thread may still be
        // writing; otherwise its temporary file could be left behind.
        qmo::RemoveStagedFilesNow();
        qmo::WriteErrorAndExit(text, 1);
    });
    // Placed after the watchdog starts, so the time limit covers the file checks too.
    qmo::RequireRegularInput(input);
    if (!CanWrite(files[1], input)) return 1;
    // Tested before the .qmo extension, so a file that carries the texture magic is treated as a
    // texture even when it is named .qmo.
    if (IsGct(input)) {
        const auto texture = ReadGctImage(input);
        if (!texture) return 1;
        return WritePng(Gui().fitImage(*texture, size), files[1], input);
    }
    // Anything else would be read as a model and fail on its bytes, saying nothing useful.
    if (!HasExtension(input, ".qmo")) {
        std::cerr << ForTerminal(input, stderr) << ": not a model (.qmo) or texture (.gct) file\n";
        return 1;
    }
    // Fields not set here, such as the turn and the starting material, keep the defaults that
    // Render also starts from.
    ModelRequest r;
    r.model = input;
    r.width = r.height = size;
    r.background = {0, 0, 0, 0};
    return WritePng(RenderModel(r), files[1], input);
}

// The names in the option table must match those compared in Render, letter for letter.
Command RenderCommand() {
    return {"render",
            "       qmotool render [--starting-mat N] [--game-dir DIR] [--size W[xH]] [--wireframe]\n"
            "                      [--axes] [--turn X,Y,Z] [--background transparent|black|#RRGGBB]\n"
            "                      [--samples N] MODEL.qmo OUT.png\n",
            "render   draws the model as the viewer's first frame after loading shows it with\n"
            "         wireframe off: textured from DIR/mat/ (default: the model's directory),\n"
            "         fitted, not turned, on black, 220 x 220 pixels (up to 4096 x 4096).\n"
            "         --turn turns it by degrees about X, Y and Z in that order, as the\n"
            "         viewer's initial rotation does; --wireframe and --axes as the view's\n"
            "         menu; --samples N smooths edges with N samples a pixel (off by default,\n"
            "         so the picture is the viewer's). Where the viewer would fall back to\n"
            "         wireframe, so does the picture, with the viewer's message on standard\n"
            "         error. A transparent background has alpha 0 wherever no face is drawn.\n",
            {{"--starting-mat", 0, "a number"},
             {"--game-dir", 0, "a directory"},
             {"--size", 0, "W or WxH"},
             {"--wireframe"},
             {"--axes"},
             {"--turn", 0, "X,Y,Z"},
             {"--background", 0, "transparent, black or #RRGGBB"},
             {"--samples", 0, "a number"}},
            Render};
}

// The help text is put together at run time, as it names the drawing interface in use; the
// std::string around Api() lets + join it to the literals.
Command ThumbnailCommand() {
    return {"thumbnail",
            "       qmotool thumbnail [-s SIZE] INPUT OUTPUT.png\n",
            "thumbnail for file managers: a .qmo is rendered on a transparent background,\n"
            "         SIZE x SIZE (default 256); a .gct is its texture scaled to fit SIZE,\n"
            "         aspect kept. INPUT is a path or a file:// URI; any other kind of file\n"
            "         is refused, as is anything but a regular file. One that has not\n"
            "         finished in 10 s ends with an error and no OUTPUT.\n"
            "         Both draw with " + std::string(qmo::OffscreenContext::Api()) + " (" +
                qmo::OffscreenContext::Origin() + ")\n"
            "         into an offscreen framebuffer: " + qmo::OffscreenContext::Unneeded() + ".\n",
            {{"--size", 's', "a size from 1 to 4096"}},
            Thumbnail};
}

}  // namespace qmotool
