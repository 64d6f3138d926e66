#include "platform/KeyMap.h"

#include "platform/NativeKeys.h"

#include <QChar>
#include <Qt>


namespace qmo {
namespace {

// A letter of the layout that is not one of A to Z: Qt's key is then its code point.
bool OtherLetter(int key) {
    if (key == 0 || key == Qt::Key_unknown) return true;
    return key > 0x7F && key < 0x110000 && QChar::isLetter(static_cast<char32_t>(key));
}

}  // namespace

int VirtualKeyOf(int key, bool keypad, uint32_t nativeScanCode) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
    if (OtherLetter(key))
        if (const int us = UsLetterOfNativeKey(nativeScanCode)) return us;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? kVkNumpad0 : 0x30) + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Plus: return keypad ? kVkAdd : kVkOemPlus;
    case Qt::Key_Equal: return kVkOemPlus;  // the + key unshifted
    case Qt::Key_Minus: return keypad ? kVkSubtract : kVkOemMinus;
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    case Qt::Key_Left: return kVkLeft;
    case Qt::Key_Up: return kVkUp;
    case Qt::Key_Right: return kVkRight;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Home: return kVkHome;
    case Qt::Key_End: return 0x23;
    case Qt::Key_PageUp: return kVkPrior;
    case Qt::Key_PageDown: return kVkNext;
    case Qt::Key_Clear: return 0x0C;  // keypad 5 with NumLock off
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Menu: return kVkApps;
    default: return 0;
    }
}

}  // namespace qmo
