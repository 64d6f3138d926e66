#pragma once
// The window system's native key codes, one implementation per system
// (NativeKeysPosix.cpp: xkb keycodes; Windows would read its scan codes).
#include <cstdint>

namespace qmo {

// The US layout's letter ('A' to 'Z') at a key's place, from the native scan code a
// key event carries; 0 for keys that are no letter key there.
int UsLetterOfNativeKey(uint32_t nativeScanCode);

}  // namespace qmo
