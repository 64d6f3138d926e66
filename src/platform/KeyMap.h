#pragma once
// Windows virtual-key codes, mapped from Qt's key codes in one place.
#include <cstdint>

namespace qmo {

enum VirtualKey : int {
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_OEM_PLUS = 0xBB, VK_OEM_MINUS = 0xBD, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_NUMPAD2 = 0x62, VK_NUMPAD4 = 0x64, VK_NUMPAD5 = 0x65, VK_NUMPAD6 = 0x66,
    VK_NUMPAD7 = 0x67, VK_NUMPAD8 = 0x68, VK_NUMPAD9 = 0x69, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
};

// 0 for keys without a code here. `keypad`: the key came with the keypad modifier
// (keypad digits do; with NumLock off the keypad sends cursor keys, which map to their
// own codes). A letter key is its Latin letter where the layout gives one (AZERTY's A
// is A); where the layout's letter is another script's (Russian, Greek), it is the US
// layout's letter at that key's place, from the native scan code (an xkb keycode), as
// Windows' virtual keys are.
int VirtualKeyOf(int qtKey, bool keypad, uint32_t nativeScanCode);

}  // namespace qmo
