/*
 * Translates between errno numbers and the shared code's error kinds and table codes. Several
 * numbers fold into one table code, so the translation cannot be reversed: IsDirectory becomes
 * EISDIR, which reads back as kIoAccessDenied.
 */
#include "platform/SystemError.h"

#include "platform/Exceptions.h"

#include <cerrno>
#include <cstring>

namespace qmo {

int LastSystemError() { return errno; }

int SystemErrorNumber(SystemErrorKind kind) {
    switch (kind) {
    case SystemErrorKind::InvalidArgument: return EINVAL;
    case SystemErrorKind::BadHandle: return EBADF;
    case SystemErrorKind::IsDirectory: return EISDIR;
    case SystemErrorKind::AccessDenied: return EACCES;
    case SystemErrorKind::NotFound: return ENOENT;
    }
    // Reached only by a value outside the enumeration.
    return EINVAL;
}

int IoCodeOfSystemError(int err) {
    switch (err) {
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kIoInvalidFilename;
    case EMFILE:
    case ENFILE: return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EWOULDBLOCK: return kIoAccessDenied;  // EWOULDBLOCK: locked by another process
    case ENOSPC:
    case EDQUOT: return kIoDiskFull;
    // Includes EINVAL and EBADF, which SystemErrorNumber can return.
    default: return 0;
    }
}

std::string SystemErrorText(int err) { return std::strerror(err); }

}  // namespace qmo
