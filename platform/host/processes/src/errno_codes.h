// POSIX errors of process and lock calls as the Win32 codes CreateProcessW and CreateMutexW give.
#pragma once

#include <cerrno>

#include "platform/win32_codes.h"

namespace platform::host {

inline Win32Error Win32ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM: return kErrorAccessDenied;
    case ENOEXEC: return kErrorBadExeFormat;
    case ENOMEM:
    case EAGAIN: return kErrorNotEnoughMemory;
    case ENAMETOOLONG: return kErrorFilenameExcedRange;
    default: return 31;  // ERROR_GEN_FAILURE
  }
}

}  // namespace platform::host
