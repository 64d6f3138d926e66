#pragma once
// std::filesystem paths from the program's path text and back. The text is UTF-8 on
// Windows, where a path made from a plain std::string would be read in the ANSI code
// page; on Linux it is the file system's own bytes, taken as they are.
#include <filesystem>
#include <string>

namespace qmo {

inline std::filesystem::path FsPath(const std::string& text) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

inline std::string PathText(const std::filesystem::path& p) {
#ifdef _WIN32
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
#else
    return p.string();
#endif
}

}  // namespace qmo
