#pragma once
// The mouse in the model view as gestures: which drag a button starts, the steps of a
// drag and the wheel's whole notches. Needs no display; MouseControl.h applies them.

namespace qmo {

enum class MouseButton { Left, Middle, Other };

// One step of a drag: how far the pointer went since the last step, in pixels
// (y grows downwards, as on screen).
struct MouseStep {
    enum Kind { None, Turn, Move } kind = None;
    float dx = 0, dy = 0;
};

class MouseGestures {
public:
    // The first button pressed owns the drag until it is released.
    void Press(MouseButton button, float x, float y);
    void Release(MouseButton button);
    MouseStep MoveTo(float x, float y);
    // Wheel travel in eighths of a degree (120 a notch); gives the whole notches
    // gathered so far, positive away from the user, and keeps the rest.
    int WheelNotches(int angleDelta);
    bool Dragging() const { return kind_ != MouseStep::None; }

private:
    MouseStep::Kind kind_ = MouseStep::None;
    MouseButton button_ = MouseButton::Other;
    float x_ = 0, y_ = 0;
    int wheelRest_ = 0;
};

}  // namespace qmo
