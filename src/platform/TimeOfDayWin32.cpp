#include "platform/Format.h"

#include "platform/Utf16.h"

#include <windows.h>

namespace qmo {

// The time of day in the user's long time format.
std::string TimeToStr() {
    wchar_t buf[128] = {};
    const int n = ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, buf, 128);
    if (n <= 1) return {};
    return Utf8(buf, static_cast<size_t>(n - 1));
}

}  // namespace qmo
