/*
 * Maps a POSIX errno value to a Win32 error code through a single switch, folding several errno
 * values into one code, and gives any value it does not list the general failure code.
 */
#include "platform/host/win32_error_from_errno.h"

#include <cerrno>

namespace platform::host {

Win32Error Win32ErrorFromErrno(int error) {
  switch (error) {
    // Zero means no error and maps to success.
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    // Permission errors and a directory where a file was expected all read as access denied.
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EEXIST: return kErrorFileExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case ENOMEM:
    case EAGAIN: return kErrorNotEnoughMemory;  // fork without room for another process
    case ENOEXEC: return kErrorBadExeFormat;    // CreateProcessW on a file that is no program
    case EBADF: return kErrorInvalidHandle;
    case EINVAL: return kErrorInvalidParameter;
    case ENAMETOOLONG: return kErrorFilenameExcedRange;
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EMFILE:
    case ENFILE: return 4;      // ERROR_TOO_MANY_OPEN_FILES
    case EROFS: return 19;      // ERROR_WRITE_PROTECT
    default: return 31;         // ERROR_GEN_FAILURE
  }
}

}  // namespace platform::host
