// Text from files made safe for a terminal: whatever the bytes, what comes out has no
// control character and is well-formed UTF-8, and printable ASCII passes as it is.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "TerminalText.h"

#include <QString>

namespace fuzz {

std::string Run_terminal_text(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string out = qmotool::Escaped(in);
    for (const char c : out) {
        const auto b = static_cast<unsigned char>(c);
        Check(b >= 0x20 && b != 0x7F, "a control character is printed");
    }
    const QByteArray bytes = QByteArray::fromStdString(out);
    Check(QString::fromUtf8(bytes).toUtf8() == bytes, "what is printed is not UTF-8");
    for (const QChar ch : QString::fromUtf8(bytes))
        Check(ch.unicode() < 0x80 || ch.unicode() > 0x9F, "a C1 control is printed");
    bool ascii = true;
    for (const char c : in) ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    if (ascii) Check(out == in, "printable ASCII is changed");
    return "";
}

}  // namespace fuzz
