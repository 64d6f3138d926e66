#pragma once
// qmotool's picture commands: `render` (the viewer's picture of a model, offscreen)
// and `thumbnail` (for file managers: a model or a texture as a small PNG).
#include <chrono>

namespace qmotool {

// A thumbnail not finished by then ends with an error and no file.
constexpr std::chrono::milliseconds kThumbnailLimit {10000};

}  // namespace qmotool
