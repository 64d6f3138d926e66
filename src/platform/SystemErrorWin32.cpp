#include "platform/SystemError.h"

#include "platform/Utf16.h"

#include <windows.h>

namespace qmo {

int LastSystemError() { return static_cast<int>(::GetLastError()); }

int SystemErrorNumber(SystemErrorKind kind) {
    switch (kind) {
    case SystemErrorKind::InvalidArgument: return ERROR_INVALID_PARAMETER;
    case SystemErrorKind::BadHandle: return ERROR_INVALID_HANDLE;
    case SystemErrorKind::IsDirectory: return ERROR_DIRECTORY;
    case SystemErrorKind::AccessDenied: return ERROR_ACCESS_DENIED;
    case SystemErrorKind::NotFound: return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_INVALID_PARAMETER;
}

// The table's codes are the system's own numbers, so every one goes in as it is: 2
// "File not found", 5 "File access denied", 32 (sharing violation) "I/O error 32".
int IoCodeOfSystemError(int err) { return err; }

std::string SystemErrorText(int err) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t*>(&text), 0,
                                     nullptr);
    std::string s;
    if (n > 0) {
        s = Utf8(text, n);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
    }
    if (text) ::LocalFree(text);
    return s.empty() ? "error " + std::to_string(err) : s;
}

}  // namespace qmo
