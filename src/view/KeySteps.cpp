#include "view/KeySteps.h"

#include "platform/KeyMap.h"

namespace qmo {

KeyStep KeyStepOf(int key, bool ctrl) {
    const float step = ctrl ? 6.0f : 2.0f;
    auto move = [](float x, float y, float z) { return KeyStep {KeyStep::Move, 0, x, y, z}; };
    auto turn = [](float degrees, float x, float y, float z) { return KeyStep {KeyStep::Turn, degrees, x, y, z}; };
    auto scale = [](float k) { return KeyStep {KeyStep::Scale, 0, k, k, k}; };
    switch (key) {
    case kVkHome: return {KeyStep::Fit};
    case 0x41: return move(-step / 10, 0, 0);
    case 0x53: return move(step / 10, 0, 0);
    case 0x57: return move(0, step / 10, 0);
    case 0x59: return move(0, -step / 10, 0);
    case 0x43: return move(0, 0, step / 10);
    case 0x58: return move(0, 0, -step / 10);
    // Keyboards without a keypad (and the keypad with Num Lock off): the arrows,
    // Page Up/Down and the main row's + and - do what the keypad's keys at their
    // places do.
    case kVkUp:
    case kVkNumpad8: return turn(step, 1, 0, 0);
    case kVkDown:
    case kVkNumpad2: return turn(-step, 1, 0, 0);
    case kVkLeft:
    case kVkNumpad4: return turn(step, 0, 1, 0);
    case kVkRight:
    case kVkNumpad6: return turn(-step, 0, 1, 0);
    case kVkNext:
    case kVkNumpad7: return turn(step, 0, 0, 1);
    case kVkPrior:
    case kVkNumpad9: return turn(-step, 0, 0, 1);
    case kVkNumpad5: return {KeyStep::Reset};
    case kVkOemPlus:
    case kVkAdd: return scale(0.525f * step);
    case kVkOemMinus:
    case kVkSubtract: return scale(1.9f / step);
    default: return {};
    }
}

}  // namespace qmo
