/*
 * Turns text from the command line, a drop or the path field into something to open or list. A
 * path is first mapped to its native form, then looked up, made absolute and split into directory
 * and file name. A path the mapping refuses and a lookup that fails both end as an empty or
 * negative result, so callers need not catch the mapping's exception. No state is kept between
 * calls.
 */
#include "app/LaunchArgs.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/FsPath.h"
#include "platform/Paths.h"
#include "Version.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qmo {
namespace {

namespace fs = std::filesystem;

// Adjacent literals join into one string, so the shared part above runs straight into the
// platform's own closing part.
const char kHelp[] =
    "Usage: qmoview [INDEX]\n"
    "  or:  qmoview MODEL.qmo | GAME_DIR\n"
    "  or:  qmoview --help | --version\n"
    "Views the model files (*.qmo) of a game directory and their textures.\n"
    "\n"
    "INDEX selects and loads that entry (from 0) of the sorted model list of the\n"
    "start directory at start-up; text that is not a number is an error.\n"
    "An argument that names an existing file or directory opens it instead: the\n"
    "path field gets the game directory (the file's directory, or the directory\n"
    "itself), its models are listed and a named model file is selected and loaded.\n"
    "One that looks like a path (it holds a / or \\, or ends in .qmo) but names\n"
    "nothing is \"File not found\". Dropping a model file or a directory on either\n"
    "window, or picking one with Browse (Ctrl+O), does the same.\n"
    "While a viewer runs on the same drive C, a start that names a file or\n"
    "directory hands it to that viewer and ends; a bare start brings it to the front.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Model view: the left button turns the model about the screen's axes, the\n"
    "middle button moves it, the wheel scales it, the right button opens the menu.\n"
    "Keys: A/S, W/Y, C/X move along X, Y, Z; keypad 8/2, 4/6, 7/9 (or the arrow\n"
    "keys, Page Down/Page Up) turn about X, Y, Z; keypad + and - (or + (=) and -)\n"
    "scale; keypad 5 stops the rotation; Home fits the model again; Ctrl takes\n"
    "larger steps.\n"
    "\n"
#ifdef _WIN32
    "Files: the diagnostic log C:\\meshview.txt and the dump files C:\\*.wcp. Window\n"
    "placement and the last path are kept in vansels.ini beside the program when\n"
    "its directory is writable or already holds that file (portable: the program's\n"
    "directory is listed at start); installed under Program Files, or in a\n"
    "directory it cannot write, in %APPDATA%\\qmoview\\vansels.ini (the current\n"
    "directory is listed when it holds model files, else the last path used).\n"
    "Ctrl+C, Ctrl+Break and the end of the session end it as closing the main\n"
    "window does.\n";
#else
    "Files: the diagnostic log meshview.txt and the dump files *.wcp live in drive\n"
    "C: $QMOVIEW_DRIVE_C, else $XDG_DATA_HOME/qmoview/drive_c. Window placement and\n"
    "the last path are kept in vansels.ini beside the program when its directory\n"
    "is writable or already holds that file (portable: the program's directory is\n"
    "listed at start); otherwise in $XDG_CONFIG_HOME/qmoview/vansels.ini\n"
    "(installed: the current directory is listed when it holds model files, else\n"
    "the last path used).\n"
    "SIGINT, SIGTERM and SIGHUP end it as closing the main window does.\n";
#endif

// A directory as the path field holds it: with its closing separator.
std::string DirectoryText(const fs::path& dir) {
    // The separator is added only where it is lacking: "/games/x" becomes "/games/x/", while the
    // root "/" stays as it is.
    std::string text = PreferredPathString(dir);
    constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);  // "\" on Windows, as lexically_normal leaves it
    if (text.empty() || text.back() != kSeparator) text += kSeparator;
    return text;
}

// Paths are looked up as the system looks up game files: ASCII case ignored where
// the name as written does not exist.
std::optional<OpenRequest> RequestFor(const std::string& path, bool modelsOnly) {
    // An empty text names nothing here, unlike in PathToList, where it means the current
    // directory.
    if (path.empty()) return std::nullopt;
    std::string native;
    try {
        native = NativePath(path);
    } catch (const Exception&) {
        return std::nullopt;
    }
    std::error_code ec;
    // status() follows symbolic links, so a link to a directory is opened as a directory.
    const fs::file_status st = fs::status(FsPath(native), ec);
    if (ec || !fs::exists(st)) return std::nullopt;
    fs::path abs = fs::absolute(FsPath(native), ec);
    if (ec) return std::nullopt;
    // Removes "." and ".." by text alone: "/games/x/../y" becomes "/games/y". It has to come
    // before the split below, so that the parent and the file name are real parts of the path.
    abs = abs.lexically_normal();
    // An empty model name marks the request as a directory. This comes before the suffix test, so
    // a directory with any name can be dropped.
    if (fs::is_directory(st)) return OpenRequest {DirectoryText(abs), {}};
    const std::string name = PreferredPathString(abs.filename());
    // The suffix test applies to drops alone; from the command line any existing file passes. The
    // length must exceed 4, so a file named just ".qmo" is refused, while "a.QMO" is taken.
    if (modelsOnly && !(name.size() > 4 && AsciiLower(name.substr(name.size() - 4)) == ".qmo")) return std::nullopt;
    return OpenRequest {DirectoryText(abs.parent_path()), name};
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Where the text as the system reads it is a directory; a path it refuses is none.
bool NamesDirectory(const std::string& path) {
    std::error_code ec;
    try {
        // The error code form returns false on a failed lookup instead of throwing; the catch is
        // for a path that NativePath refuses.
        return fs::is_directory(FsPath(NativePath(path)), ec);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

// A test of the text alone, without a look at the disk: "maps/a" and "SHIP.QMO" look like paths,
// "12" does not. A bare ".qmo" counts here, as 4 characters are enough.
bool LooksLikePath(const std::string& argument) {
    if (argument.find_first_of("/\\") != std::string::npos) return true;
    return argument.size() >= 4 && AsciiLower(argument.substr(argument.size() - 4)) == ".qmo";
}

ListingPath PathToList(const std::string& typed) {
    if (typed.empty()) return {typed, true};  // the current directory, as the search reads it
    // Text that already ends in a separator is kept as typed, whether or not the directory exists;
    // the flag tells which.
    if (IsSeparator(typed.back())) return {typed, NamesDirectory(typed)};
    if (NamesDirectory(typed)) return {typed + "/", true};
    return {typed, false};
}

std::optional<OpenRequest> OpenRequestForPath(const std::string& path) { return RequestFor(path, false); }

std::optional<OpenRequest> OpenRequestForDrop(const std::string& path) { return RequestFor(path, true); }

// Looks at the first argument alone, so "--help" after another argument has no effect here. An
// empty result is distinct from status 0, which means the text was printed and the program is
// done.
std::optional<int> PrintHelpOrVersion(int argc, const char* const* argv) {
    if (argc < 2) return std::nullopt;
    const std::string a = argv[1];
    if (a == "--help" || a == "-h") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (a == "--version") {
        std::printf("qmoview %s (Mesh Viewer version %s)\n", kProgramVersion,
                    FormatFloat("0.00", kMeshViewVersionNumber).c_str());
        return 0;
    }
    return std::nullopt;
}

}  // namespace qmo
