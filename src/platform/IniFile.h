#pragma once
// INI settings with the platform's profile semantics: single values read and written
// in place by section and key, names matched ignoring ASCII case, values kept as given,
// every other byte of the file left alone, CR LF ends on the lines written.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qmo {

// One line of the file's text. The views point into the text that was parsed.
struct IniLine {
    enum class Kind { Other, Section, Entry };  // Other: blank, comment, or anything else
    Kind kind = Kind::Other;
    size_t begin = 0;  // first byte of the line
    size_t end = 0;    // end of the line's text, before its CR LF or LF
    size_t next = 0;   // first byte of the following line (the text's size for the last)
    std::string_view name;   // section name or key, spaces and tabs trimmed
    std::string_view value;  // an entry's value, trimmed
};

// Splits any bytes into lines; safe on untrusted input.
// "[name]" is a section (up to the last "]"); "key=value" an entry, split at the first "=";
// lines starting with ";" or "#" are comments. Entries before the first section belong to none.
std::vector<IniLine> ParseIni(std::string_view text);

// The value of the first entry named `key` in a section named `section`.
std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section, std::string_view key);

// The text with that entry set to `value`: the entry's line rewritten (its key as written
// in the file), else a new line after the section's last entry, else the section
// appended at the end. Everything else stays byte for byte.
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value);

class IniFile {
public:
    explicit IniFile(const std::string& path) : path_(path) {}

    const std::string& Path() const { return path_; }
    // A missing file, section or key, or a value that is not an integer, gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // A missing file, section or key gives the default.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Raise EIniFileError "Unable to write to <path>" when the file refuses the write.
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    std::optional<std::string> ReadValue(const std::string& section, const std::string& key) const;

    std::string path_;
};

}  // namespace qmo
