// The one place where POSIX errors become the Win32 codes the programs expect, for every host port
// (files, processes, mutexes): one table, so that a process error cannot be read through a file table.
#pragma once

#include "platform/win32_codes.h"

namespace platform::host {

Win32Error Win32ErrorFromErrno(int error);

}  // namespace platform::host
