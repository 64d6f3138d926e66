#pragma once
// The error classes every layer raises. Handlers never catch them; the error box
// wrapper shows the message (see ErrorBox.h).
#include <stdexcept>
#include <string>

namespace qmo {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// An I/O failure with the system's error code; the message follows the code table.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code) : EInOutError(code, MessageFor(code)) {}
    int ErrorCode() const { return code_; }
    static std::string MessageFor(int code);
    // Maps an errno value onto the system's code table; 0 when it has no entry there.
    static int CodeFromErrno(int err);
    // The error for a failed system call: a table entry, or "I/O error <errno>".
    static EInOutError FromErrno(int err);
    [[noreturn]] static void RaiseErrno(int err) { throw FromErrno(err); }
private:
    EInOutError(int code, const std::string& message) : Exception(message), code_(code) {}
    int code_;
};

enum : int {
    kIoFileNotFound = 2,
    kIoInvalidFilename = 3,
    kIoTooManyOpenFiles = 4,
    kIoAccessDenied = 5,
    kIoReadBeyondEof = 100,
    kIoDiskFull = 101,
    kIoInvalidNumericInput = 106,
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A settings write the system refused ("Unable to write to %s").
class EIniFileError : public Exception {
public:
    using Exception::Exception;
};

// A bitmap file that could not be loaded.
class EBitmapError : public Exception {
public:
    using Exception::Exception;
};

// A model or dump that needs more room than a fixed table has.
class ETableFull : public Exception {
public:
    using Exception::Exception;
};

// The text the error box shows for an exception in flight (std::bad_alloc included).
std::string MessageOf(const std::exception& e);

// The message with a full stop added when its last character sorts after ".".
std::string WithFullStop(const std::string& message);

}  // namespace qmo
