#pragma once
// Windows virtual-key codes, mapped from Qt's key codes in one place. Names of their
// own: <windows.h> defines VK_... as macros.
#include <cstdint>

namespace qmo {

enum VirtualKey : int {
    kVkPrior = 0x21, kVkNext = 0x22, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
    kVkOemPlus = 0xBB, kVkOemMinus = 0xBD, kVkApps = 0x5D, kVkNumpad0 = 0x60, kVkNumpad2 = 0x62, kVkNumpad4 = 0x64, kVkNumpad5 = 0x65, kVkNumpad6 = 0x66,
    kVkNumpad7 = 0x67, kVkNumpad8 = 0x68, kVkNumpad9 = 0x69, kVkAdd = 0x6B, kVkSubtract = 0x6D,
};

// 0 for keys without a code here. `keypad`: the key came with the keypad modifier
// (keypad digits do; with NumLock off the keypad sends cursor keys, which map to their
// own codes). A letter key is its Latin letter where the layout gives one (AZERTY's A
// is A); where the layout's letter is another script's (Russian, Greek), it is the US
// layout's letter at that key's place, from the native scan code (an xkb keycode), as
// Windows' virtual keys are.
int VirtualKeyOf(int qtKey, bool keypad, uint32_t nativeScanCode);

}  // namespace qmo
