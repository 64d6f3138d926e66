#pragma once
// Windows only: text and paths are UTF-8 inside the program; the system's wide calls
// take UTF-16. Converted at the call, nowhere else.
#include <cstddef>
#include <string>
#include <string_view>

namespace qmo {

std::wstring Wide(std::string_view utf8);
std::string Utf8(const wchar_t* w, size_t len);

}  // namespace qmo
