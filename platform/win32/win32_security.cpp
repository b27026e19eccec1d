#include "win32_security.h"

#include "win32_api.h"

namespace platform::win32 {
namespace {

LUID LuidFrom(uint64_t value) {
  LUID luid{};
  luid.LowPart = static_cast<DWORD>(value);
  luid.HighPart = static_cast<LONG>(value >> 32);
  return luid;
}

uint64_t ValueOf(const LUID& luid) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(luid.HighPart)) << 32) | luid.LowPart;
}

class Win32ProcessToken final : public ProcessToken {
 public:
  explicit Win32ProcessToken(HANDLE handle) : handle_(handle) {}
  ~Win32ProcessToken() override { CloseHandle(handle_); }
  Win32ProcessToken(const Win32ProcessToken&) = delete;
  Win32ProcessToken& operator=(const Win32ProcessToken&) = delete;

  Win32Error LookupPrivilege(const std::u16string& name, uint64_t& luid) override {
    LUID found{};
    if (!LookupPrivilegeValueW(nullptr, Wide(name), &found)) return GetLastError();
    luid = ValueOf(found);
    return kErrorSuccess;
  }

  Win32Error AdjustPrivileges(const PrivilegeState& wanted, PrivilegeState& previous) override {
    TOKEN_PRIVILEGES list{};
    list.PrivilegeCount = wanted.count;
    list.Privileges[0].Luid = LuidFrom(wanted.luid);
    list.Privileges[0].Attributes = wanted.attributes;
    TOKEN_PRIVILEGES old{};
    DWORD length = sizeof(old);
    if (!AdjustTokenPrivileges(handle_, FALSE, &list, sizeof(old), &old, &length)) return GetLastError();
    previous.count = old.PrivilegeCount;
    previous.luid = old.PrivilegeCount != 0 ? ValueOf(old.Privileges[0].Luid) : 0;
    previous.attributes = old.PrivilegeCount != 0 ? old.Privileges[0].Attributes : 0;
    return kErrorSuccess;
  }

 private:
  HANDLE handle_;
};

}  // namespace

bool Win32Security::IsAdministratorsMember() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &administrators)) {
    return false;
  }
  BOOL member = FALSE;
  const bool checked = CheckTokenMembership(nullptr, administrators, &member) != FALSE;
  FreeSid(administrators);
  return checked && member != FALSE;
}

Win32Error Win32Security::OpenProcessToken(std::unique_ptr<ProcessToken>& token) {
  HANDLE handle = nullptr;
  if (!::OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &handle)) return GetLastError();
  token = std::make_unique<Win32ProcessToken>(handle);
  return kErrorSuccess;
}

}  // namespace platform::win32
