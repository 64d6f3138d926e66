#include "view/KeySteps.h"

#include "platform/KeyMap.h"

namespace qmo {

KeyStep KeyStepOf(int key, bool ctrl) {
    const float step = ctrl ? 6.0f : 2.0f;
    auto move = [](float x, float y, float z) { return KeyStep {KeyStep::Move, 0, x, y, z}; };
    auto turn = [](float degrees, float x, float y, float z) { return KeyStep {KeyStep::Turn, degrees, x, y, z}; };
    auto scale = [](float k) { return KeyStep {KeyStep::Scale, 0, k, k, k}; };
    switch (key) {
    case VK_HOME: return {KeyStep::Fit};
    case 0x41: return move(-step / 10, 0, 0);
    case 0x53: return move(step / 10, 0, 0);
    case 0x57: return move(0, step / 10, 0);
    case 0x59: return move(0, -step / 10, 0);
    case 0x43: return move(0, 0, step / 10);
    case 0x58: return move(0, 0, -step / 10);
    // Keyboards without a keypad (and the keypad with Num Lock off): the arrows,
    // Page Up/Down and the main row's + and - do what the keypad's keys at their
    // places do.
    case VK_UP:
    case VK_NUMPAD8: return turn(step, 1, 0, 0);
    case VK_DOWN:
    case VK_NUMPAD2: return turn(-step, 1, 0, 0);
    case VK_LEFT:
    case VK_NUMPAD4: return turn(step, 0, 1, 0);
    case VK_RIGHT:
    case VK_NUMPAD6: return turn(-step, 0, 1, 0);
    case VK_NEXT:
    case VK_NUMPAD7: return turn(step, 0, 0, 1);
    case VK_PRIOR:
    case VK_NUMPAD9: return turn(-step, 0, 0, 1);
    case VK_NUMPAD5: return {KeyStep::Reset};
    case VK_OEM_PLUS:
    case VK_ADD: return scale(0.525f * step);
    case VK_OEM_MINUS:
    case VK_SUBTRACT: return scale(1.9f / step);
    default: return {};
    }
}

}  // namespace qmo
