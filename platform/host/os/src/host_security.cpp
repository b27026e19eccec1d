#include "platform/host/host_security.h"

#include "simulator/machine/privileges.h"

namespace platform::host {
namespace {

class HostProcessToken final : public ProcessToken {
 public:
  HostProcessToken(TokenPrivileges& token, std::shared_ptr<int> openTokens)
      : token_(token), openTokens_(std::move(openTokens)) {
    ++*openTokens_;
  }
  ~HostProcessToken() override { --*openTokens_; }
  HostProcessToken(const HostProcessToken&) = delete;
  HostProcessToken& operator=(const HostProcessToken&) = delete;

  Win32Error LookupPrivilege(const std::u16string& name, uint64_t& luid) override { return token_.Lookup(name, luid); }
  Win32Error AdjustPrivileges(const PrivilegeState& wanted, PrivilegeState& previous) override {
    return token_.Adjust(wanted, previous);
  }

 private:
  TokenPrivileges& token_;
  std::shared_ptr<int> openTokens_;
};

}  // namespace

TokenPrivileges::TokenPrivileges(const std::vector<simulator::machine::HeldPrivilege>& held) {
  for (const simulator::machine::HeldPrivilege& privilege : held) {
    // The profile reader refuses names Windows does not know.
    if (const auto luid = simulator::machine::PrivilegeLuid(privilege.name)) held_.push_back({*luid, privilege.enabled});
  }
}

bool TokenPrivileges::IsEnabled(std::u16string_view name) const {
  const auto luid = simulator::machine::PrivilegeLuid(name);
  if (!luid) return false;
  for (const Held& privilege : held_) {
    if (privilege.luid == *luid) return privilege.enabled;
  }
  return false;
}

Win32Error TokenPrivileges::Lookup(std::u16string_view name, uint64_t& luid) const {
  const auto found = simulator::machine::PrivilegeLuid(name);
  if (!found) return kErrorNoSuchPrivilege;
  luid = *found;
  return kErrorSuccess;
}

Win32Error TokenPrivileges::Adjust(const PrivilegeState& wanted, PrivilegeState& previous) {
  previous = PrivilegeState{};
  if (wanted.count == 0) return kErrorSuccess;
  for (Held& privilege : held_) {
    if (privilege.luid != wanted.luid) continue;
    const bool enable = (wanted.attributes & kSePrivilegeEnabled) != 0;
    if (privilege.enabled != enable) {
      previous = PrivilegeState{privilege.luid, privilege.enabled ? kSePrivilegeEnabled : 0u, 1};
      privilege.enabled = enable;
    }
    return kErrorSuccess;
  }
  return kErrorSuccess;
}

Win32Error HostSecurity::OpenProcessToken(std::unique_ptr<ProcessToken>& token) {
  token = std::make_unique<HostProcessToken>(token_, openTokens_);
  return kErrorSuccess;
}

}  // namespace platform::host
