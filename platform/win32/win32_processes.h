// Child processes from kernel32 and the shell from shell32.
#pragma once

#include "platform/processes.h"

namespace platform::win32 {

class Win32Processes final : public Processes {
 public:
  Win32Error Start(const ProcessStart& start, std::unique_ptr<Process>& process) override;
  Win32Error SetCurrentFolder(const std::u16string& folder) override;
  uint32_t ShellExecute(const ShellRequest& request) override;
};

}  // namespace platform::win32
