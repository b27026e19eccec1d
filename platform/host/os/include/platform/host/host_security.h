// The simulated process's account and token: Administrators membership is the profile's
// "administrator"; the token holds the profile's "privileges", each enabled or disabled
// (simulator/machine/README.md). Every handle on the token and every call that needs a privilege
// (ExitWindowsEx, the firmware-variable reads) see the same privilege state, as on Windows.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/security.h"
#include "simulator/machine/machine_profile.h"

namespace platform::host {

class TokenPrivileges {
 public:
  explicit TokenPrivileges(const std::vector<simulator::machine::HeldPrivilege>& held);

  // The token holds the privilege and it is enabled now.
  bool IsEnabled(std::u16string_view name) const;

  // LookupPrivilegeValueW: ERROR_NO_SUCH_PRIVILEGE for a name Windows does not know.
  Win32Error Lookup(std::u16string_view name, uint64_t& luid) const;

  // AdjustTokenPrivileges with a one-entry list (`wanted.count` 0 changes nothing): a held
  // privilege takes the wanted enabled state, and `previous` lists it with its old attributes when
  // that changed it (count 1), else count 0. A privilege the token does not hold is left out and
  // the call still succeeds (Windows then reports ERROR_NOT_ALL_ASSIGNED in GetLastError).
  Win32Error Adjust(const PrivilegeState& wanted, PrivilegeState& previous);

 private:
  struct Held {
    uint64_t luid;
    bool enabled;
  };
  std::vector<Held> held_;
};

class HostSecurity final : public Security {
 public:
  HostSecurity(bool administrator, TokenPrivileges& token) : administrator_(administrator), token_(token) {}

  bool IsAdministratorsMember() override { return administrator_; }
  Win32Error OpenProcessToken(std::unique_ptr<ProcessToken>& token) override;

  // Handles opened and not yet closed.
  int openTokens() const { return *openTokens_; }

 private:
  bool administrator_;
  TokenPrivileges& token_;
  std::shared_ptr<int> openTokens_ = std::make_shared<int>(0);
};

}  // namespace platform::host
