// Ending Windows: ExitWindowsEx, and ShellExecuteW for "wpeutil.exe" on Windows PE.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32_codes.h"

// winuser.h's two-argument macro ExitWindows would break the method below in a file that includes
// windows.h first.
#undef ExitWindows

namespace platform {

inline constexpr uint32_t kEwxShutdown = 0x1;
inline constexpr uint32_t kEwxReboot = 0x2;
inline constexpr uint32_t kEwxForce = 0x4;
inline constexpr uint32_t kEwxPowerOff = 0x8;
inline constexpr int kSwHide = 0;

class Shutdown {
 public:
  virtual ~Shutdown() = default;

  // ExitWindowsEx(flags, reason). True when the request was accepted; the failure's
  // GetLastError in `error` otherwise (ERROR_PRIVILEGE_NOT_HELD without SeShutdownPrivilege).
  virtual bool ExitWindows(uint32_t flags, uint32_t reason, Win32Error& error) = 0;

  // ShellExecuteW(nullptr, verb, file, parameters, nullptr, show): the returned value, above 32
  // on success.
  virtual intptr_t ShellExecute(const std::u16string& verb, const std::u16string& file,
                                const std::u16string& parameters, int show) = 0;
};

}  // namespace platform
