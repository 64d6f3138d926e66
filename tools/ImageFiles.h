#pragma once
// Pictures in and out of qmotool: a texture file's image, and PNG files written
// under a temporary name so that a failure leaves no file.
#include "GuiModule.h"

#include <optional>
#include <string>

namespace qmotool {

// The image as the viewer uploads it (RGB rows), or nothing when it does not fit a
// texture slot; reasons and a wrong magic go to standard error. Read errors are raised.
std::optional<Picture> ReadGctImage(const std::string& path);

// Whether `path` may be written as an output of `input` (not the input, a regular file
// or a new name); the reason on standard error when not. Refused before any work.
bool CanWrite(const std::string& path, const std::string& input);

// 0, or 1 with the reason on standard error. An output that names the input file is
// refused ("Refusing to overwrite the input ...").
int WritePng(const Picture& image, const std::string& path, const std::string& input);

}  // namespace qmotool
