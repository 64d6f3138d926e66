#pragma once
// UTF-8 as the game's 8-bit names meet it in glTF: well-formed sequences (no overlong
// forms, surrogates or code points past U+10FFFF; noncharacters allowed), Latin-1 to
// UTF-8, and a URI's percent-encoding, each as Qt's QString has them. No display.
#include <cstddef>
#include <string>
#include <string_view>

namespace qmo {

// The length of the well-formed sequence at text[i] (1 for ASCII), or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i);
// Well-formed and not starting with a byte order mark, which readers drop: text that
// reads back as the same bytes.
bool IsUtf8(std::string_view text);
// Each byte as the code point of that number.
std::string Latin1ToUtf8(std::string_view latin1);
// Well-formed UTF-8 of code points up to U+00FF as those bytes; false for any other.
bool Utf8ToLatin1(std::string_view utf8, std::string& latin1);
// Every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%XX" (upper-case hex).
std::string PercentEncoded(std::string_view bytes);

}  // namespace qmo
