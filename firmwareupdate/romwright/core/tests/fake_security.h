// The account and process token as a test chooses them: a member of Administrators, holding
// SeShutdownPrivilege and SeSystemEnvironmentPrivilege disabled, as a default Windows account
// does. Privileges follow Windows' rules (see platform/security.h); failures can be injected per
// step; tests read the privilege state and the handles still open.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/security.h"

namespace romwright::testing_support {

class FakeSecurity : public platform::Security {
 public:
  struct Privilege {
    std::u16string name;
    uint64_t luid = 0;
    bool held = true;
    bool enabled = false;
  };

  bool administrator = true;
  // Windows knows these names; LookupPrivilegeValueW fails with ERROR_NO_SUCH_PRIVILEGE for others.
  std::vector<Privilege> privileges{{u"SeShutdownPrivilege", 19, true, false},
                                    {u"SeSystemEnvironmentPrivilege", 22, true, false}};
  platform::Win32Error openError = platform::kErrorSuccess;
  platform::Win32Error lookupError = platform::kErrorSuccess;
  platform::Win32Error adjustError = platform::kErrorSuccess;
  int openTokens = 0;   // handles open now
  int adjustments = 0;  // AdjustTokenPrivileges calls that succeeded

  Privilege* Find(std::u16string_view name);
  bool IsEnabled(std::u16string_view name);

  bool IsAdministratorsMember() override { return administrator; }
  platform::Win32Error OpenProcessToken(std::unique_ptr<platform::ProcessToken>& token) override;
};

}  // namespace romwright::testing_support
