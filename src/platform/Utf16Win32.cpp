/*
 * Converts between UTF-8 and UTF-16 in two passes: the first call asks for the length, the second
 * fills a string of that size.
 */
#include "platform/Utf16.h"

#include <windows.h>

namespace qmo {

std::wstring Wide(std::string_view s) {
    // The system call fails for a length of zero, so empty text is answered here.
    if (s.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string Utf8(const wchar_t* w, size_t len) {
    if (len == 0) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
    return s;
}

}  // namespace qmo
