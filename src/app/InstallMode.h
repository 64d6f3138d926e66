#pragma once
// Portable or installed. Copied alone into a directory it can write (or one that
// already holds its settings file), the program keeps its settings beside itself and
// lists its own directory at start. Installed (as in /usr/bin), its settings go to
// $XDG_CONFIG_HOME/qmoview/vansels.ini and the start directory is the one the user
// means: the current directory when it holds model files (a start from a terminal
// inside a game directory), else the last path kept in the settings (a start from
// the launcher), else the current directory.
// On Windows, installed means under Program Files or in a directory it cannot write,
// and the settings go to %APPDATA%\qmoview\vansels.ini.
#include <functional>
#include <string>

namespace qmo {

class IniFile;

struct StartPlace {
    bool installed = false;
    std::string settingsPath;  // full path of "vansels.ini"
};

// The settings file's place for a program living in `programDir` (trailing "/").
StartPlace ChooseStartPlace(const std::string& programDir);

// $XDG_CONFIG_HOME/qmoview/vansels.ini, with ~/.config when the variable is unset or
// not absolute; %APPDATA%\qmoview\vansels.ini on Windows.
std::string InstalledSettingsPath();

// The process's working directory, with a trailing "/" ("\" on Windows).
std::string CurrentDirectory();

// The directory an installed run lists first, with a trailing "/" (on Windows "\"
// where it had no closing separator).
std::string InstalledStartDirectory(const std::string& currentDir, const IniFile& settings);

#ifdef _WIN32
// Whether `dir` lies under %ProgramFiles% (or its 32-bit or 64-bit twin).
bool UnderProgramFiles(const std::string& dir);
#endif

// Whether the program may keep files in `dir`. The directory the program was
// installed into counts as not writable even for root, who may write anywhere.
bool ProgramDirectoryWritable(const std::string& dir);
// Tests decide writability themselves (root writes to read-only directories); an
// empty function restores the real check.
void SetDirectoryWritableForTesting(std::function<bool(const std::string&)> writable);

}  // namespace qmo
