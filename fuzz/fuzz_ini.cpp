// Settings text: the lines cover the input exactly with every name and value inside its
// line, and a value written is read back with the bytes before its line unchanged.
#include "platform/IniFile.h"

#include <algorithm>
#include <string>

namespace {
bool Inside(std::string_view part, std::string_view text, const qmo::IniLine& l) {
    if (part.empty()) return true;
    const size_t at = static_cast<size_t>(part.data() - text.data());
    return at >= l.begin && at + part.size() <= l.end;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<qmo::IniLine> lines = qmo::ParseIni(text);
    size_t pos = 0;
    std::string section = "Form1", key = "Left";
    for (const qmo::IniLine& l : lines) {
        if (l.begin != pos || l.end < l.begin || l.next < l.end || l.next > size || l.next == l.begin) __builtin_trap();
        if (!Inside(l.name, text, l) || !Inside(l.value, text, l)) __builtin_trap();
        // Write to names the input holds too, so existing entries and sections are hit.
        if (l.kind == qmo::IniLine::Kind::Section && section == "Form1") section = l.name;
        if (l.kind == qmo::IniLine::Kind::Entry && key == "Left") key = l.name;
        pos = l.next;
    }
    if (pos != size) __builtin_trap();
    const std::string updated = qmo::WithIniValue(text, section, key, "D:\\games\\");
    if (qmo::FindIniValue(updated, section, key) != std::string_view("D:\\games\\")) __builtin_trap();
    const size_t line = updated.find("=D:\\games\\\r\n");
    if (line == std::string::npos) __builtin_trap();
    const size_t start = updated.rfind('\n', line);
    const size_t keep = std::min(start == std::string::npos ? 0 : start + 1, size);
    if (text.substr(0, keep) != std::string_view(updated).substr(0, keep)) __builtin_trap();
    return 0;
}
