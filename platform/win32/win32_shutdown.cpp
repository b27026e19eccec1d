#include "win32_shutdown.h"

#include "win32_api.h"

#include <shellapi.h>

#undef ShellExecute

namespace platform::win32 {

bool Win32Shutdown::ExitWindows(uint32_t flags, uint32_t reason, Win32Error& error) {
  error = kErrorSuccess;
  if (ExitWindowsEx(flags, reason)) return true;
  error = GetLastError();
  return false;
}

intptr_t Win32Shutdown::ShellExecute(const std::u16string& verb, const std::u16string& file,
                                     const std::u16string& parameters, int show) {
  return reinterpret_cast<intptr_t>(
      ShellExecuteW(nullptr, Wide(verb), Wide(file), Wide(parameters), nullptr, show));
}

}  // namespace platform::win32
