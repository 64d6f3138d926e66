#include "platform/NativeKeys.h"

#include <iterator>
#include <string_view>

namespace qmo {

// The US layout's letter at a key's place, from its xkb keycode (evdev code + 8, on
// X11 and Wayland alike); 0 for keys that are no letter key there.
int UsLetterOfNativeKey(uint32_t scanCode) {
    constexpr int kXkbOffset = 8;
    constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr uint32_t kFirst[] = {16, 30, 44};  // evdev codes of Q, A and Z
    if (scanCode < kXkbOffset) return 0;
    const uint32_t code = scanCode - kXkbOffset;
    for (size_t r = 0; r < std::size(kRows); ++r)
        if (code >= kFirst[r] && code - kFirst[r] < kRows[r].size()) return kRows[r][code - kFirst[r]];
    return 0;
}

}  // namespace qmo
