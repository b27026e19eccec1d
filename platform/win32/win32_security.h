// Administrators membership and the process token's privileges (advapi32).
#pragma once

#include "platform/security.h"

namespace platform::win32 {

class Win32Security final : public Security {
 public:
  bool IsAdministratorsMember() override;
  Win32Error OpenProcessToken(std::unique_ptr<ProcessToken>& token) override;
};

}  // namespace platform::win32
