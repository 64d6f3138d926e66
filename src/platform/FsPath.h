#pragma once
// std::filesystem paths to and from the program's path strings: bytes as given on
// POSIX, UTF-8 on Windows (where a path made from a std::string reads it in the ANSI
// code page), "/" between the names either way.
#include <filesystem>
#include <string>

namespace qmo {

std::filesystem::path FsPath(const std::string& path);
std::string PathString(const std::filesystem::path& path);

}  // namespace qmo
