#include "TerminalText.h"

#include "platform/Process.h"
#include "platform/Utf8Text.h"

namespace qmotool {
namespace {

// Length of the well-formed UTF-8 sequence at text[i] that is no C1 control, or 0.
size_t Utf8Length(const std::string& text, size_t i) {
    const size_t n = qmo::Utf8SequenceLength(text, i);
    const bool c1 = n == 2 && static_cast<unsigned char>(text[i]) == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    return c1 ? 0 : n;  // U+0080 to U+009F are C1 controls
}

}  // namespace

std::string Escaped(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t n = c >= 0x80 ? Utf8Length(text, i) : 0;
        if (n > 0) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
        ++i;
    }
    return out;
}

std::string ForTerminal(const std::string& text, std::FILE* out) {
    // Asked once for the standard streams: a model's account has a line per record.
    static const bool outIsTty = qmo::IsTerminal(stdout), errIsTty = qmo::IsTerminal(stderr);
    const bool tty = out == stdout ? outIsTty : out == stderr ? errIsTty : qmo::IsTerminal(out);
    return tty ? Escaped(text) : text;
}

}  // namespace qmotool
