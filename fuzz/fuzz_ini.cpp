// Settings text: the lines cover the input exactly with every name and value inside its
// line, and a value written is read back with the bytes before its line unchanged.
#include "FuzzHarness.h"
#include "FuzzUtil.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <string>

namespace fuzz {
namespace {
bool Inside(std::string_view part, std::string_view text, const qmo::IniLine& l) {
    if (part.empty()) return true;
    const size_t at = static_cast<size_t>(part.data() - text.data());
    return at >= l.begin && at + part.size() <= l.end;
}
}  // namespace

std::string Run_ini(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<qmo::IniLine> lines = qmo::ParseIni(text);
    size_t pos = 0;
    std::string section = "Form1", key = "Left";
    for (const qmo::IniLine& l : lines) {
        Check(l.begin == pos && l.end >= l.begin && l.next >= l.end && l.next <= size && l.next != l.begin,
              "lines that do not cover the text in order");
        Check(Inside(l.name, text, l) && Inside(l.value, text, l), "a name or value outside its line");
        // Write to names the input holds too, so existing entries and sections are hit.
        if (l.kind == qmo::IniLine::Kind::Section && section == "Form1") section = l.name;
        if (l.kind == qmo::IniLine::Kind::Entry && key == "Left") key = l.name;
        pos = l.next;
    }
    Check(pos == size, "lines that end before the text");
    const std::string updated = qmo::WithIniValue(text, section, key, "D:\\games\\");
    Check(qmo::FindIniValue(updated, section, key) == std::string_view("D:\\games\\"), "a written value not read back");
    const size_t line = updated.find("=D:\\games\\\r\n");
    Check(line != std::string::npos, "a written value not on a CR LF line of its own");
    const size_t start = updated.rfind('\n', line);
    const size_t keep = std::min(start == std::string::npos ? 0 : start + 1, size);
    Check(text.substr(0, keep) == std::string_view(updated).substr(0, keep), "a write changed the bytes before its line");
    return "";
}

}  // namespace fuzz
