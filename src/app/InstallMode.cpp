#include "app/InstallMode.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/FsPath.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef QMO_INSTALL_BINDIR
#define QMO_INSTALL_BINDIR "/usr/bin"
#endif

namespace qmo {
namespace {

std::function<bool(const std::string&)>& WritableOverride() {
    static std::function<bool(const std::string&)> f;
    return f;
}

// A directory with its closing separator: on Windows "\" closes one as well, and is
// the one added.
std::string WithSeparator(std::string dir) {
#ifdef _WIN32
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '\\';
#else
    if (dir.empty() || dir.back() != '/') dir += '/';
#endif
    return dir;
}

// A path as the path field held it (a "C:\game\" one too) that names an existing directory.
bool IsDirectory(const std::string& systemPath) {
    if (systemPath.empty()) return false;
    try {
        return KindOf(NativePath(systemPath)) == FileKind::Directory;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

void SetDirectoryWritableForTesting(std::function<bool(const std::string&)> writable) {
    WritableOverride() = std::move(writable);
}

#ifdef _WIN32
namespace {
// The path's text compared as Windows compares names: "\\" and "/" alike, ASCII case ignored.
std::string Folded(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    path = AsciiLower(path);
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string Environment(const char* name) { return qEnvironmentVariable(name).toStdString(); }
}  // namespace

bool UnderProgramFiles(const std::string& dir) {
    const std::string folded = Folded(dir);
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const std::string root = Environment(name);
        if (!root.empty() && folded.compare(0, Folded(root).size(), Folded(root)) == 0) return true;
    }
    return false;
}

bool ProgramDirectoryWritable(const std::string& dir) {
    if (WritableOverride()) return WritableOverride()(dir);
    // Installed there, the program keeps its settings with the user even when an
    // administrator's run may write beside it.
    if (UnderProgramFiles(dir)) return false;
    return DirectoryWritable(dir);
}

std::string InstalledSettingsPath() {
    std::string base = Environment("APPDATA");
    if (base.empty()) base = Environment("USERPROFILE") + "\\AppData\\Roaming";
    if (base.back() != '\\' && base.back() != '/') base += '\\';
    return base + "qmoview\\vansels.ini";
}
#else
bool ProgramDirectoryWritable(const std::string& dir) {
    if (WritableOverride()) return WritableOverride()(dir);
    for (const char* system : {QMO_INSTALL_BINDIR, "/usr/bin"})
        if (SameFile(dir, system)) return false;
    return DirectoryWritable(dir);
}

std::string InstalledSettingsPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return WithSeparator(base) + "qmoview/vansels.ini";
}
#endif

StartPlace ChooseStartPlace(const std::string& programDir) {
    const std::string beside = programDir + "vansels.ini";
    if (KindOf(beside) != FileKind::None || ProgramDirectoryWritable(programDir)) return {false, beside};
    const std::string path = InstalledSettingsPath();
    std::error_code ec;  // a directory that cannot be made shows as the settings write's error
    std::filesystem::create_directories(FsPath(path).parent_path(), ec);
    return {true, path};
}

std::string CurrentDirectory() {
#ifdef _WIN32
    std::string dir = CurrentDirectoryPath();
    std::replace(dir.begin(), dir.end(), '/', '\\');  // as the system spells it: "C:\Games\x\"
    return WithSeparator(dir);
#else
    return WithSeparator(CurrentDirectoryPath());
#endif
}

std::string InstalledStartDirectory(const std::string& currentDir, const IniFile& settings) {
    const std::string here = WithSeparator(currentDir);  // "C:\Games\x\" from CurrentDirectory() stays so
    if (!FindFiles(here + "*.qmo").empty()) return here;
    const std::string last = settings.ReadString("vansel", "path", "");
    if (IsDirectory(last)) return last.back() == '\\' ? last : WithSeparator(last);
    return here;
}

}  // namespace qmo
