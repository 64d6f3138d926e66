/*
 * Translates Windows-style paths into native ones and answers questions about files through them.
 * NativePath is the centre: it turns the separators, puts drive C under its root directory and
 * then corrects the case against what is on disk; where the system has drives of its own, it stops
 * after the separators. FileExists, FindFiles and RefuseToOverwrite call it and catch its
 * EInOutError, so a path that cannot be translated counts as naming no file. The program directory
 * is separate and has the one piece of lasting state here, an override.
 */
#include "platform/Paths.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cstdlib>

namespace qmo {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    // Both must end together: "game" against "game2" leaves the loop at i = 4 with '2' still to
    // come, so they differ.
    return i == a.size() && b[i] == '\0';
}

bool PathExists(const std::string& p) { return KindOf(p, false) != FileKind::None; }

// Creates the missing directories of dir. A refused mkdir raises its error (a
// read-only parent is "File access denied"); ignored, it would resurface as the
// file's own open failing with "File not found".
void MakeDirs(const std::string& dir) {
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading "/". For "/a/b" the first round gives "/a", the
        // second finds no further separator and gives the whole path, and npos then ends the loop.
        pos = dir.find('/', pos + 1);
        const std::string partial = dir.substr(0, pos);
        if (partial.empty() || KindOf(partial) != FileKind::None) continue;
        if (!MakeDirectory(partial)) EInOutError::RaiseErrno(LastSystemError());
    }
}

bool IsDriveLetter(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Finds `name` in `dir` ignoring ASCII case; empty when there is no such entry.
std::string FindEntryIgnoringCase(const std::string& dir, const std::string& name) {
    std::vector<std::string> names;
    if (!ListDirectory(dir.empty() ? "." : dir, names)) return {};
    // Of several entries that differ only in case, the first one listed wins.
    for (const std::string& entry : names)
        if (EqualIgnoringCase(name, entry.c_str())) return entry;
    return {};
}

std::string ResolveCase(const std::string& path) {
    // The exact spelling has precedence, and the directories are listed only when it fails.
    if (path.empty() || PathExists(path)) return path;
    std::string result = path[0] == '/' ? "/" : "";
    size_t pos = result.size();
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string comp = path.substr(pos, end - pos);
        const std::string rest = end < path.size() ? path.substr(end) : "";
        // Empty components, from doubled or trailing separators, and the dot names are no entries
        // to look up, so they are copied.
        if (comp.empty() || comp == "." || comp == "..") {
            result += comp;
        } else if (PathExists(result + comp)) {
            result += comp;
        } else {
            const std::string found = FindEntryIgnoringCase(result, comp);
            // Keeps the corrected part: with only "data" on disk, "DATA/New/x" becomes
            // "data/New/x", so a file still to be created lands in the existing directory.
            if (found.empty()) return result + comp + rest;  // leave the rest as written
            result += found;
        }
        if (end < path.size()) result += '/';
        pos = end + 1;
    }
    return result;
}

// "*" and "?" only, ASCII case ignored; no other character is special.
bool WildcardMatch(const char* mask, const char* name) {
    // On a mismatch the last "*" takes one more character and matching resumes behind it. "*ab" on
    // "aab" first fails at the second 'a', restarts from there and matches. Going back to the last
    // star is enough; earlier ones need no retry.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (*mask == '?' || (*mask && Fold(*mask) == Fold(*name))) {
            ++mask;
            ++name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*') ++mask;
    // What remains of the mask must be empty, so "*.*" does not match a name without a dot.
    return *mask == '\0';
}

std::string Slashes(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

}  // namespace

std::string DriveCRoot() {
    if (SystemHasDrives()) return "C:";
    // A variable that is set but empty counts as unset, here and for XDG_DATA_HOME.
    if (const char* env = std::getenv("QMOVIEW_DRIVE_C"); env && *env) return env;
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.local/share";
    }
    return base + "/qmoview/drive_c";
}

std::string NativePath(const std::string& systemPath) {
    std::string p = Slashes(systemPath);
    if (SystemHasDrives()) return p;  // every drive is real, and case is the file system's
    if (IsDriveLetter(p)) {
        if (p[0] != 'C' && p[0] != 'c') throw EInOutError(kIoInvalidFilename);
        std::string root = DriveCRoot();
        // Even a mere query for a C path creates the root, and a failure to do so raises
        // EInOutError.
        MakeDirs(root);
        // "C:\maps\a.qmo" leaves "maps/a.qmo" to go below the root. "C:a.qmo" is taken from the
        // root too, as there is no current directory per drive.
        std::string rest = p.substr(2);
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        p = root + "/" + rest;
    }
    return ResolveCase(p);
}

bool FileExists(const std::string& systemPath) {
    std::string native;
    try {
        native = NativePath(systemPath);
    } catch (const EInOutError&) {
        return false;
    }
    const FileKind kind = KindOf(native);
    return kind != FileKind::None && kind != FileKind::Directory;
}

std::vector<std::string> FindFiles(const std::string& systemPattern) {
    std::vector<std::string> names;
    try {
        const std::string p = Slashes(systemPattern);
        // The mask is what follows the last separator, or the drive ("C:game*.qmo").
        const size_t slash = p.rfind('/');
        // "maps/e1*" has its separator at 4, so split is 5, dir "maps/" and leaf "e1*". Wildcards
        // in dir are not expanded.
        const size_t split = slash != std::string::npos ? slash + 1 : IsDriveLetter(p) ? 2 : 0;
        const std::string dir = p.substr(0, split);
        const std::string leaf = p.substr(split);
        const std::string nativeDir = dir.empty() ? "." : NativePath(dir);
        std::vector<std::string> entries;
        if (!ListDirectory(nativeDir, entries)) return names;
        for (const std::string& name : entries)
            if (WildcardMatch(leaf.c_str(), name.c_str())) names.push_back(name);
    } catch (const EInOutError&) {
    }
    return names;
}

// Of use only before the output is opened for writing, since that could already have emptied the
// input.
void RefuseToOverwrite(const std::string& input, const std::string& output) {
    auto native = [](const std::string& p) {
        try {
            return NativePath(p);
        } catch (const EInOutError&) {
            return p;  // such a path names no existing file
        }
    };
    if (SameFile(native(input), native(output)))
        throw Exception("Refusing to overwrite the input " + input + " with " + output);
}

namespace {
std::string& ProgramDirectoryOverride() {
    static std::string dir;
    return dir;
}
}  // namespace

void SetProgramDirectoryForTesting(const std::string& dir) { ProgramDirectoryOverride() = dir; }

std::string ProgramDirectory() {
    // The override is returned exactly as it was set, so it has to bring its own trailing
    // separator.
    if (!ProgramDirectoryOverride().empty()) return ProgramDirectoryOverride();
    const std::string exe = ExecutablePath();
    if (exe.empty()) return "./";
    // The + 1 keeps the separator: "/opt/qmo" gives "/opt/". With no "/" at all, npos + 1 wraps to
    // 0 and dir is empty.
    std::string dir = exe.substr(0, exe.rfind('/') + 1);
    // Where drives are the system's own, the directory reads as the system spells it.
    if (SystemHasDrives()) std::replace(dir.begin(), dir.end(), '/', '\\');
    return dir;
}

std::string AsciiLower(std::string text) {
    for (char& c : text) c = Fold(c);
    return text;
}

}  // namespace qmo
