// Windows has the profile functions themselves: their semantics are the settings'
// by definition, so nothing of IniFilePosix.cpp is emulated here.
#include "platform/IniFile.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Utf16.h"

#include <windows.h>

namespace qmo {
namespace {

// Values longer than this are cut there; the settings hold numbers and one path.
constexpr DWORD kMaxValueChars = 1 << 16;

// The profile functions look a bare name up in the Windows directory: give them the
// full path with the system's own separator.
std::wstring ProfilePath(const std::string& path) {
    std::wstring w = Wide(NativePath(path));
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

[[noreturn]] void Refused(const std::string& path) { throw EIniFileError("Unable to write to " + path); }

}  // namespace

std::optional<std::string> IniFile::ReadValue(const std::string& section, const std::string& key) const {
    std::wstring file;
    try {
        file = ProfilePath(path_);
    } catch (const EInOutError&) {
        return std::nullopt;
    }
    // A default no value can hold tells a missing key from an empty one.
    static const wchar_t kMissing[] = L"\x1F\x1E";
    const std::wstring s = Wide(section), k = Wide(key);
    std::wstring buf(256, L'\0');
    for (;;) {
        const DWORD n = ::GetPrivateProfileStringW(s.c_str(), k.c_str(), kMissing, buf.data(),
                                                   static_cast<DWORD>(buf.size()), file.c_str());
        if (n + 1 < buf.size() || buf.size() >= kMaxValueChars) {
            buf.resize(n);
            break;
        }
        buf.assign(buf.size() * 2, L'\0');
    }
    if (buf == kMissing) return std::nullopt;
    return Utf8(buf.data(), buf.size());
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::wstring file;
    try {
        file = ProfilePath(path_);
    } catch (const EInOutError&) {
        Refused(path_);
    }
    if (!::WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(), file.c_str()))
        Refused(path_);
    // The system may hold the file's text back; every write is to reach the file now.
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

}  // namespace qmo
