// ExitWindowsEx (user32) and ShellExecuteW (shell32).
#pragma once

#include "platform/shutdown.h"

namespace platform::win32 {

class Win32Shutdown final : public Shutdown {
 public:
  bool ExitWindows(uint32_t flags, uint32_t reason, Win32Error& error) override;
  intptr_t ShellExecute(const std::u16string& verb, const std::u16string& file, const std::u16string& parameters,
                        int show) override;
};

}  // namespace platform::win32
