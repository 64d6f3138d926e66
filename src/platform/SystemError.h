#pragma once
// The system's error numbers (errno on POSIX, GetLastError on Windows) read as the
// code table of EInOutError. The table's texts are shared (Exceptions.cpp); which
// system number means which entry is each system's own.
#include <string>

namespace qmo {

// The error the last failing system call of this thread left.
int LastSystemError();

// Errors the shared code raises itself, in the system's numbering.
enum class SystemErrorKind { InvalidArgument, BadHandle, IsDirectory, AccessDenied, NotFound };
int SystemErrorNumber(SystemErrorKind kind);

// The table's code for a system error number (kIoFileNotFound, ...); 0 when the
// table has no entry for it.
int IoCodeOfSystemError(int err);

// The system's own text for an error number (strerror, FormatMessage).
std::string SystemErrorText(int err);

}  // namespace qmo
