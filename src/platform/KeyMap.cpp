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
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? VK_NUMPAD0 : 0x30) + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;  // the + key unshifted
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return 0x23;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Clear: return 0x0C;  // keypad 5 with NumLock off
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Menu: return VK_APPS;
    default: return 0;
    }
}

}  // namespace qmo
