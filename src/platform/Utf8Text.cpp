/*
 * Checks and converts text byte by byte, without a locale. Utf8SequenceLength is the one decoder:
 * IsUtf8 and Utf8ToLatin1 step by the length it returns and give up when it is 0. Latin1ToUtf8 and
 * PercentEncoded have no failing input, as each byte has an encoded form.
 */
#include "platform/Utf8Text.h"

#include <utility>

namespace qmo {

// The index must lie inside the text, as the first byte is read unchecked; a sequence cut off by
// the end gives 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned min = 0;
    // C0 and C1 could start only overlong forms, and F5 upwards only code points past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000;
    else return 0;
    if (i + n > text.size()) return 0;
    // Keeps the lead byte's payload bits. For E2 82 AC, n is 3 and the mask 0x0F: cp goes from 2
    // to 0x82 to 0x20AC.
    unsigned cp = c & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(i + k) & 0x3Fu);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool IsUtf8(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return false;
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size() * 2);
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // E9 becomes C3 A9: the top two bits go into the first byte, the low six into the
            // second.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool Utf8ToLatin1(std::string_view utf8, std::string& latin1) {
    // Built aside, so the caller's string is unchanged when the result is false.
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8SequenceLength(utf8, i);
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (n == 1) {
            out += utf8[i];
        } else if (n == 2 && c <= 0xC3) {  // U+0080 to U+00FF
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        } else {
            return false;
        }
        i += n;
    }
    latin1 = std::move(out);
    return true;
}

std::string PercentEncoded(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace qmo
