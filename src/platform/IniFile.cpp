/*
 * Searches and edits INI text held in memory. ParseIni cuts the text into lines that remember
 * their byte offsets, Locate looks through them for a section and key, and FindIniValue and
 * WithIniValue build on both. Names and values are views into the caller's text, which must
 * outlive them. The IniFile readers turn what ReadValue finds into an integer or a string, with a
 * fallback.
 */
#include "platform/IniFile.h"

#include "platform/Format.h"

#include <algorithm>

namespace qmo {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";  // a UTF-8 byte order mark from an editor

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Bytes other than A to Z must match exactly. The size test comes first because std::equal reads
// as many bytes of `b` as `a` has.
bool SameName(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// A line that fits no form stays Other, such as "[name" without its "]" or "=5" without a key.
// Locate passes over those, so a broken header does not end the section above it.
void Classify(IniLine& line, std::string_view body) {
    const std::string_view t = Trim(body);
    if (t.empty() || t.front() == ';' || t.front() == '#') return;
    if (t.front() == '[') {
        const size_t close = t.rfind(']');
        if (close == 0 || close == std::string_view::npos) return;
        line.kind = IniLine::Kind::Section;
        line.name = Trim(t.substr(1, close - 1));
        return;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view key = Trim(t.substr(0, eq));
    if (key.empty()) return;
    line.kind = IniLine::Kind::Entry;
    line.name = key;
    line.value = Trim(t.substr(eq + 1));
}

// Indices of the section's entry named `key` (npos when none), of the section's first
// header (npos when none) and of the last line to insert after.
struct Place {
    size_t entry = std::string_view::npos;
    size_t header = std::string_view::npos;
    size_t insertAfter = std::string_view::npos;
};

// A section name may occur more than once: each such block is searched for the key, but the insert
// position stays in the first. It starts at the header and moves down with each entry, so comments
// and blank lines after the last entry end up below a new line.
Place Locate(const std::vector<IniLine>& lines, std::string_view section, std::string_view key) {
    Place p;
    bool inside = false, inFirst = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const IniLine& l = lines[i];
        if (l.kind == IniLine::Kind::Section) {
            inside = SameName(l.name, section);
            inFirst = inside && p.header == std::string_view::npos;
            if (inFirst) p.header = p.insertAfter = i;
        } else if (l.kind == IniLine::Kind::Entry && inside) {
            if (SameName(l.name, key)) {
                p.entry = i;
                return p;
            }
            if (inFirst) p.insertAfter = i;
        }
    }
    return p;
}

std::string Line(std::string_view key, std::string_view value) {
    std::string s(key);
    s += '=';
    s += value;
    s += "\r\n";
    return s;
}

// The last line of a file may lack its line end (or half of it).
void EndLine(std::string& text) {
    if (text.empty() || text.back() == '\n') return;
    text += text.back() == '\r' ? "\n" : "\r\n";
}

}  // namespace

std::vector<IniLine> ParseIni(std::string_view text) {
    std::vector<IniLine> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        IniLine line;
        line.begin = pos;
        const size_t lf = text.find('\n', pos);
        line.next = lf == std::string_view::npos ? text.size() : lf + 1;
        line.end = lf == std::string_view::npos ? text.size() : lf;
        if (line.end > pos && text[line.end - 1] == '\r') --line.end;
        std::string_view body = text.substr(pos, line.end - pos);
        // Only the view is shortened; line.begin stays 0, so rewriting the first line keeps the
        // mark.
        if (pos == 0 && body.substr(0, kBom.size()) == kBom) body.remove_prefix(kBom.size());
        Classify(line, body);
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section, std::string_view key) {
    const std::vector<IniLine> lines = ParseIni(text);
    const Place p = Locate(lines, section, key);
    if (p.entry == std::string_view::npos) return std::nullopt;
    return lines[p.entry].value;
}

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
    const std::vector<IniLine> lines = ParseIni(text);
    const Place p = Locate(lines, section, key);
    std::string out;
    if (p.entry != std::string_view::npos) {
        const IniLine& l = lines[p.entry];
        // The key as the file spells it, with any indentation before it.
        const size_t keyEnd = static_cast<size_t>(l.name.data() - text.data()) + l.name.size();
        out.append(text.substr(0, l.begin));
        out += Line(text.substr(l.begin, keyEnd - l.begin), value);
        out.append(text.substr(l.next));
        return out;
    }
    if (p.header != std::string_view::npos) {
        const IniLine& after = lines[p.insertAfter];
        out.append(text.substr(0, after.next));
        // Matters when the insert point is an unfinished last line: the new entry would otherwise
        // run on from it.
        EndLine(out);
        out += Line(key, value);
        out.append(text.substr(after.next));
        return out;
    }
    out.append(text);
    // Empty text gets no line end, so the header becomes its first line.
    EndLine(out);
    out += '[';
    out += section;
    out += "]\r\n";
    out += Line(key, value);
    return out;
}

// Both systems read values their own way (ReadValue); these build on it alike.
int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const {
    const std::optional<std::string> v = ReadValue(section, key);
    return v ? StrToIntDef(*v, fallback) : fallback;
}

// A key present with an empty value gives the empty string, not the fallback; ReadInteger does
// give the fallback there, as no digits parse.
std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& fallback) const {
    return ReadValue(section, key).value_or(fallback);
}

}  // namespace qmo
