// The commands this build has, and the usage and help text made from them.
#include "Command.h"
#include "Commands.h"

namespace qmotool {

// The table is built on the first call and lives until the program ends, so pointers from
// FindCommand stay valid. A command's factory must not call Commands() or UsageText(), as the
// static would still be under construction. The summaries of the help follow this order too.
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        InfoCommand(),
        TextureCommand(),
        PackCommand(),
#ifdef QMOTOOL_PICTURES
        RenderCommand(),
        ThumbnailCommand(),
#endif
        ExportCommand(),
        ImportCommand(),
    };
    return commands;
}

namespace {

// The Options section: each entry shown when a command of this build takes it (none
// named: always), "{}" in it standing for those commands.
struct OptionHelp {
    // Compared exactly by FindCommand; a misspelt name counts as a command not built and drops out
    // of the text.
    std::vector<std::string> commands;
    const char* text;
};

// Printed from top to bottom. The texts carry their own line breaks and column spacing, so a
// filled-in "{}" lengthens its line without rewrapping.
const OptionHelp kOptionHelp[] = {
    {{"info", "render", "export", "import"},
     "  --starting-mat N   material = polygon material index + N names a face's\n"
     "                     texture file ({}; default 22000)\n"},
    {{"import"}, "  --template FILE    import: the model file the export came from\n"},
    {{"render", "export"},
     "  --game-dir DIR     the textures come from DIR/mat/ ({}; default:\n"
     "                     the model's own directory)\n"},
    {{"pack", "export"}, "  --all              every file of a directory: pack's *.png, export's *.qmo\n"},
    {{"pack", "export"}, "  -j, --jobs JOBS    with --all, that many files at once (default: one per core)\n"},
    {{"export"}, "  --format FORMAT    export --all's output: glb (default), gltf or obj\n"},
    {{"pack"}, "  --method METHOD    pack's encoding: lz (default), zlib or stored\n"},
    {{"pack"}, "  --best             pack: the smallest LZ parse (slower)\n"},
    {{"render"}, "  --size W[xH]       render's picture in pixels, each 1 to 4096 (default 220)\n"},
    {{"render"}, "  --wireframe        render: the faces as lines, as the view's menu\n"},
    {{"render"}, "  --axes             render: the axes drawn, as the view's menu\n"},
    {{"render"}, "  --turn X,Y,Z       render: turned by X, Y and Z degrees about those axes\n"},
    {{"render"}, "  --background B     render: transparent, black (default) or #RRGGBB\n"},
    {{"render"}, "  --samples N        render: N samples a pixel, 0 (default, off) to 64\n"},
    {{"thumbnail"},
     "  -s, --size SIZE    thumbnail: at most SIZE x SIZE pixels, 1 to 4096\n"
     "                     (default 256)\n"},
    {{},
     "  --                 the arguments after it are file names (every command)\n"
     "  -h, --help         print this help and exit\n"
     "  --version          print the version and exit\n"},
};

// The entry's text for this build, or nothing when none of its commands is built.
std::string HelpOf(const OptionHelp& h) {
    // With render not built, {"info", "render", "export", "import"} gives "info, export, import",
    // provided the other three are in the table.
    std::string built;
    for (const std::string& c : h.commands)
        if (FindCommand(c)) built += (built.empty() ? "" : ", ") + c;
    std::string text = h.text;
    // An empty list and a list with nothing built both leave `built` empty; only the second hides
    // the entry, so the general options stay in every build.
    if (!h.commands.empty() && built.empty()) return {};
    // Only the first "{}" is filled; an entry without one is printed as it stands, even when just
    // some of its commands are built.
    if (const size_t at = text.find("{}"); at != std::string::npos) text.replace(at, 2, built);
    return text;
}

}  // namespace

std::string UsageText() {
    std::string usage;
    for (const Command& c : Commands()) usage += c.usage;
    usage += "       qmotool --help | --version\n";
    // Overwrites the seven spaces that indent the first command's usage with the seven characters
    // of "Usage: ", so the later lines stay aligned below it. This relies on the first command's
    // usage starting with that indent and on nothing being put in front of it earlier.
    usage.replace(0, 7, "Usage: ");
    usage += "\n";
    for (const Command& c : Commands()) usage += c.summary;
    usage += "\nOptions:\n";
    for (const OptionHelp& h : kOptionHelp) usage += HelpOf(h);
    usage +=
        "\n"
        "Inputs must be regular files, outputs regular files or new names (a link to one\n"
        "is written through; a pipe, a device or a folder is refused, untouched). Outputs\n"
        "appear whole or not at all, all files of one export together; their folders and\n"
        "names are found in any case, as the game's are. With --all, a second input whose\n"
        "output an earlier one writes fails. export refuses a model with no face to draw.\n"
        "\n"
        "On an error the error text goes to standard error and the exit status is 1;\n"
        "a usage error exits with 2, after one \"qmotool: ...\" line that says what is\n"
        "wrong.\n";
    return usage;
}

}  // namespace qmotool
