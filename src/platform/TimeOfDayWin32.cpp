#include "platform/Format.h"

#include <windows.h>

namespace qmo {

// The time of day in the user's long time format.
std::string TimeToStr() {
    wchar_t buf[128] = {};
    const int n = ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, buf, 128);
    if (n <= 1) return {};
    const int len = ::WideCharToMultiByte(CP_UTF8, 0, buf, n - 1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(len), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, buf, n - 1, s.data(), len, nullptr, nullptr);
    return s;
}

}  // namespace qmo
