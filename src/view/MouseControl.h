#pragma once
// The mouse in the model view: a left drag turns the model about the screen's axes
// (a horizontal drag about the vertical axis, a vertical one about the horizontal
// axis), a middle drag moves it in the screen's plane, the wheel scales it by the
// keypad's steps. Turns and moves act in screen space, so they multiply the
// model-view matrix on the left; the wheel's scale multiplies it on the right, as
// the keypad's does.
#include "view/MouseGestures.h"

namespace qmo {

inline constexpr float kDegreesPerPixel = 0.5f;

// Applies a drag step to the current GL model-view matrix of a view `width` x
// `height` pixels large (identity projection: the view spans -1..1 both ways).
void ApplyMouseStep(const MouseStep& step, int width, int height);
// Scales the model-view matrix once per notch: 1.05 away from the user, 0.95 towards.
void ApplyWheelNotches(int notches);

}  // namespace qmo
