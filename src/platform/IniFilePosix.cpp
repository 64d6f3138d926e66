// The profile functions for systems that have none: the file read and rewritten in
// place through the platform's files, with the text rules of IniFile.cpp.
#include "platform/IniFile.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <algorithm>

namespace qmo {
namespace {

[[noreturn]] void Refused(const std::string& path) { throw EIniFileError("Unable to write to " + path); }

struct Fd {
    FileHandle fd;
    ~Fd() {
        if (fd != kNoFile) CloseFile(fd);
    }
};

}  // namespace

std::optional<std::string> IniFile::ReadValue(const std::string& section, const std::string& key) const {
    std::string text;
    try {
        const Fd f {OpenFile(NativePath(path_), FileAccess::ReadAsIs)};
        if (f.fd == kNoFile || !ReadToEnd(f.fd, text)) return std::nullopt;
    } catch (const EInOutError&) {
        return std::nullopt;
    }
    const std::optional<std::string_view> v = FindIniValue(text, section, key);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    std::string native;
    try {
        native = NativePath(path_);
    } catch (const EInOutError&) {
        Refused(path_);
    }
    // In place, through the file itself: no lock or temporary file beside it, so a
    // writable file in a directory that is not writable takes the write.
    Fd f {OpenFile(native, FileAccess::ReadWriteAsIs)};
    std::string text;
    if (f.fd == kNoFile || !ReadToEnd(f.fd, text)) Refused(path_);
    const std::string updated = WithIniValue(text, section, key, value);
    // Only the bytes from the first difference on are written.
    const size_t same = static_cast<size_t>(
        std::mismatch(text.begin(), text.begin() + static_cast<long>(std::min(text.size(), updated.size())), updated.begin()).first -
        text.begin());
    if (!WriteFileAllAt(f.fd, same, updated.data() + same, updated.size() - same)) Refused(path_);
    if (updated.size() < text.size() && !TruncateFile(f.fd, updated.size())) Refused(path_);
    const FileHandle fd = f.fd;
    f.fd = kNoFile;
    if (!CloseFile(fd)) Refused(path_);  // a network file system may report the failed write only here
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

}  // namespace qmo
