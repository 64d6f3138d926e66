/*
 * Turns error numbers and exceptions into the text a user reads. FromErrno first tries the code
 * table and falls back to the raw errno; MessageOf and WithFullStop prepare the text for display.
 */
#include "platform/Exceptions.h"

#include "platform/SystemError.h"

#include <new>

namespace qmo {

std::string EInOutError::MessageFor(int code) {
    switch (code) {
    case kIoFileNotFound: return "File not found";
    case kIoInvalidFilename: return "Invalid filename";
    case kIoTooManyOpenFiles: return "Too many open files";
    case kIoAccessDenied: return "File access denied";
    case kIoReadBeyondEof: return "Read beyond end of file";
    case kIoDiskFull: return "Disk full";
    case kIoInvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

int EInOutError::CodeFromErrno(int err) { return IoCodeOfSystemError(err); }

EInOutError EInOutError::FromErrno(int err) {
    const int code = CodeFromErrno(err);
    if (code != 0) return EInOutError(code);
    // Here ErrorCode() holds the errno itself, not a table code.
    return EInOutError(err, "I/O error " + std::to_string(err));
}

std::string MessageOf(const std::exception& e) {
    // The text of bad_alloc's what() depends on the library, so a fixed one replaces it.
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "Out of memory";
    return e.what();
}

std::string WithFullStop(const std::string& message) {
    // "Disk full" gains a stop, while "Done." and "Done!" stay as they are, since "!" sorts before
    // ".". The unsigned cast makes UTF-8 bytes from 0x80 up sort after it.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace qmo
