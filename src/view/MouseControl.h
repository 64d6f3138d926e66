#pragma once
// The mouse in the model view: a left drag turns the model about the screen's axes
// (a horizontal drag about the vertical axis, a vertical one about the horizontal
// axis), a middle drag moves it in the screen's plane, the wheel scales it by the
// keypad's steps. Turns and moves act in screen space, so they multiply the
// model-view matrix on the left; the wheel's scale multiplies it on the right, as
// the keypad's does.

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

inline constexpr float kDegreesPerPixel = 0.5f;

// Applies a drag step to the current GL model-view matrix of a view `width` x
// `height` pixels large (identity projection: the view spans -1..1 both ways).
void ApplyMouseStep(const MouseStep& step, int width, int height);
// Scales the model-view matrix once per notch: 1.05 away from the user, 0.95 towards.
void ApplyWheelNotches(int notches);

}  // namespace qmo
