/*
 * Unpacks a Qt key event into the plain arguments of KeyMap.h's VirtualKeyOf, and tests its Ctrl
 * modifier.
 */
#include "platform/Keys.h"

#include <QKeyEvent>

namespace qmo {

int VirtualKeyOf(const QKeyEvent& e) {
    return VirtualKeyOf(e.key(), (e.modifiers() & Qt::KeypadModifier) != 0, e.nativeScanCode());
}

bool CtrlHeld(const QKeyEvent& e) { return e.modifiers() & Qt::ControlModifier; }

}  // namespace qmo
