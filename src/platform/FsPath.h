#pragma once
// std::filesystem paths to and from the program's path strings: bytes as given on
// POSIX, UTF-8 on Windows (where a path made from a std::string reads it in the ANSI
// code page).
#include <filesystem>
#include <string>

namespace qmo {

std::filesystem::path FsPath(const std::string& path);
// "/" between the names, on every system.
std::string PathString(const std::filesystem::path& path);
// The system's own separator ("\" on Windows), for text a user reads as a path there.
std::string PreferredPathString(const std::filesystem::path& path);

}  // namespace qmo
