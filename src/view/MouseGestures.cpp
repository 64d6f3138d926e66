/*
 * Turns raw pointer and wheel input into increments: a press fixes the button and start point, a
 * move yields the offset from the last point, and that button's release ends the drag.
 */
#include "view/MouseGestures.h"

namespace qmo {

void MouseGestures::Press(MouseButton button, float x, float y) {
    if (kind_ != MouseStep::None) return;
    if (button == MouseButton::Left) kind_ = MouseStep::Turn;
    else if (button == MouseButton::Middle) kind_ = MouseStep::Move;
    else return;
    button_ = button;
    x_ = x;
    y_ = y;
}

void MouseGestures::Release(MouseButton button) {
    if (kind_ != MouseStep::None && button == button_) kind_ = MouseStep::None;
}

MouseStep MouseGestures::MoveTo(float x, float y) {
    if (kind_ == MouseStep::None || (x == x_ && y == y_)) return {};
    const MouseStep step {kind_, x - x_, y - y_};
    x_ = x;
    y_ = y;
    return step;
}

int MouseGestures::WheelNotches(int angleDelta) {
    wheelRest_ += angleDelta;
    // Travel of 200 gives 1 notch and keeps 80; a following -100 leaves -20 and gives 0.
    const int notches = wheelRest_ / 120;  // towards zero, so the rest keeps its sign
    wheelRest_ -= notches * 120;
    return notches;
}

}  // namespace qmo
