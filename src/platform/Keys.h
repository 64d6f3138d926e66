#pragma once
// The virtual-key code of a Qt key event (see KeyMap.h).
#include "platform/KeyMap.h"

class QKeyEvent;

namespace qmo {

int VirtualKeyOf(const QKeyEvent& event);
bool CtrlHeld(const QKeyEvent& event);

}  // namespace qmo
