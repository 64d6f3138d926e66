#pragma once
// Maps the system's Windows-style paths onto this file system (on Windows they are
// its own: drive letters and case as they are, "/" for "\").
//  - "\" is a separator as well as "/".
//  - "C:..." lives under the drive C root ($QMOVIEW_DRIVE_C, else
//    $XDG_DATA_HOME/qmoview/drive_c), created when first needed; other drive letters
//    are refused with "Invalid filename".
//  - Game files come from a case-insensitive file system: a path that does not exist
//    as written is looked up one component at a time, ignoring ASCII case.
//  - Paths are bytes, passed to the system as they are (UTF-8 on Windows).
#include <string>
#include <vector>

namespace qmo {

std::string DriveCRoot();

// The native path for a path the system built. Throws EInOutError(3) for a drive other than C.
std::string NativePath(const std::string& systemPath);

// True when the path names an existing file that is not a directory.
bool FileExists(const std::string& systemPath);

// Names (without directory) of every entry of any kind matching the pattern's last
// component ("*" and "?" wildcards, ASCII case ignored), in directory order.
// A missing directory gives an empty list.
std::vector<std::string> FindFiles(const std::string& systemPattern);

// Raises "Refusing to overwrite the input IN with OUT" when OUT names the same file
// as the input (any path or case that resolves to it): a tool's output never
// replaces what it reads.
void RefuseToOverwrite(const std::string& input, const std::string& output);

// Directory of the running executable, with a trailing "/".
std::string ProgramDirectory();
// Tests run the program in a directory of their own; empty restores the real one.
void SetProgramDirectoryForTesting(const std::string& dir);

// ASCII-only lower case: other bytes are left alone.
std::string AsciiLower(std::string text);

}  // namespace qmo
