#pragma once
// What a key does to the model view's matrix (virtual-key codes, see
// platform/KeyMap.h): a step without Ctrl is 2, with Ctrl 6. Needs no display;
// TfrmMeshView applies the steps to its GL matrix.

namespace qmo {

struct KeyStep {
    enum Kind { None, Fit, Reset, Move, Turn, Scale } kind = None;
    // Move: the offset; Turn: degrees about the axis (x, y, z); Scale: each factor.
    float degrees = 0;
    float x = 0, y = 0, z = 0;
};

KeyStep KeyStepOf(int virtualKey, bool ctrl);

}  // namespace qmo
