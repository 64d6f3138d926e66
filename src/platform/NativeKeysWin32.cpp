#include "platform/NativeKeys.h"

#include <iterator>
#include <string_view>

namespace qmo {

// The US layout's letter at a key's place, from its set-1 scan code as Windows gives
// it; 0 for keys that are no letter key there.
int UsLetterOfNativeKey(uint32_t scanCode) {
    constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr uint32_t kFirst[] = {0x10, 0x1E, 0x2C};  // Q, A and Z
    for (size_t r = 0; r < std::size(kRows); ++r)
        if (scanCode >= kFirst[r] && scanCode - kFirst[r] < kRows[r].size()) return kRows[r][scanCode - kFirst[r]];
    return 0;
}

}  // namespace qmo
