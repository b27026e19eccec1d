// Who the program runs as: membership of the local Administrators group and the privileges of the
// process token, shaped like CheckTokenMembership, OpenProcessToken, LookupPrivilegeValueW and
// AdjustTokenPrivileges.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32_codes.h"

namespace platform {

// A privilege's LUID and attributes: the one-entry TOKEN_PRIVILEGES record AdjustTokenPrivileges
// takes and returns as the previous state.
struct PrivilegeState {
  uint64_t luid = 0;
  uint32_t attributes = 0;  // SE_PRIVILEGE_ENABLED is 2
  uint32_t count = 0;       // PrivilegeCount of the returned previous state (0: nothing changed)
};

inline constexpr uint32_t kSePrivilegeEnabled = 2;

// The process token, opened with TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY; closed by the destructor.
class ProcessToken {
 public:
  virtual ~ProcessToken() = default;

  // LookupPrivilegeValueW(nullptr, name).
  virtual Win32Error LookupPrivilege(const std::u16string& name, uint64_t& luid) = 0;

  // AdjustTokenPrivileges with the one-entry list `wanted`; the previous state comes back in
  // `previous`. Adjusting a privilege the account does not hold still succeeds, as on Windows
  // (which then leaves ERROR_NOT_ALL_ASSIGNED in GetLastError); the later operation that needs it
  // fails on its own.
  virtual Win32Error AdjustPrivileges(const PrivilegeState& wanted, PrivilegeState& previous) = 0;
};

class Security {
 public:
  virtual ~Security() = default;

  // CheckTokenMembership(nullptr, SID of BUILTIN\Administrators (S-1-5-32-544)). False when the
  // token is not a member or the call fails.
  virtual bool IsAdministratorsMember() = 0;

  // OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY).
  virtual Win32Error OpenProcessToken(std::unique_ptr<ProcessToken>& token) = 0;
};

}  // namespace platform
