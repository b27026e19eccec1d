// The one place where POSIX errors become the Win32 codes the programs expect.
#pragma once

#include "platform/win32_codes.h"

namespace platform::host {

Win32Error Win32ErrorFromErrno(int error);

}  // namespace platform::host
