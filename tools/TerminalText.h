#pragma once
// Text from files (names in a model, file names, magic bytes) made safe to print:
// control characters and bytes that are not UTF-8 become "\xHH", so that nothing
// printed can move a terminal's cursor or change its state.
#include <cstdio>
#include <string>

namespace qmotool {

std::string Escaped(const std::string& text);

// Escaped when `out` is a terminal, else as it is (scripts get the bytes).
std::string ForTerminal(const std::string& text, std::FILE* out);

}  // namespace qmotool
