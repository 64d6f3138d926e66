#pragma once
// INI settings: single values by section and key; every write reaches the file at once.
#include <memory>
#include <string>

class QSettings;

namespace qmo {

class IniFile {
public:
    explicit IniFile(const std::string& path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& Path() const { return path_; }
    // A missing file, section or key, or a value that is not an integer, gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // Raise EIniFileError "Unable to write to <path>" when the file refuses the write.
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    void Write(const std::string& section, const std::string& key, const std::string& value);

    std::string path_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace qmo
