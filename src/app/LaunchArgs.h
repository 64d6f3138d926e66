#pragma once
// What the program is asked to open: a model file or a game directory named on the
// command line or dropped on a window, and the informational options.
#include <optional>
#include <string>

namespace qmo {

struct OpenRequest {
    std::string gameDir;    // absolute, with a trailing "/"
    std::string modelName;  // the file's name alone; empty for a directory
};

// A path naming an existing file or directory (relative ones from the current
// directory); nothing for any other text, which keeps its meaning as an index.
std::optional<OpenRequest> OpenRequestForPath(const std::string& path);

// A dropped path: a model file ("*.qmo", any case) or a directory; nothing else.
std::optional<OpenRequest> OpenRequestForDrop(const std::string& path);

// An argument that names nothing but looks like a path (it holds a separator or
// ends in ".qmo", any case) is reported as a missing file, not as a bad index.
bool LooksLikePath(const std::string& argument);

// What Enter in the path field lists: a typed directory without its closing
// separator gets one. `directory` tells whether the text (empty: the current
// directory) names one; other text is a name pattern, listed as typed.
struct ListingPath {
    std::string text;
    bool directory = false;
};
ListingPath PathToList(const std::string& typed);

// "--help" or "--version" as the first argument prints its text to standard output
// and gives the exit status; anything else gives nothing and the program starts.
std::optional<int> PrintHelpOrVersion(int argc, const char* const* argv);

}  // namespace qmo
