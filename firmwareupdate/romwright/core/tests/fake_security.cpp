/*
 * Implements FakeSecurity and the token it hands out. OpenProcessToken returns a FakeToken that
 * works on the FakeSecurity's own privilege list. Enabling a privilege through the token is
 * therefore visible to IsEnabled and to every fake holding the same FakeSecurity. The token counts
 * itself in openTokens while it lives.
 */
#include "fake_security.h"

#include "base/text.h"

namespace romwright::testing_support {
namespace {

class FakeToken : public platform::ProcessToken {
 public:
  explicit FakeToken(FakeSecurity& security) : security_(security) { ++security_.openTokens; }
  ~FakeToken() override { --security_.openTokens; }
  FakeToken(const FakeToken&) = delete;
  FakeToken& operator=(const FakeToken&) = delete;

  platform::Win32Error LookupPrivilege(const std::u16string& name, uint64_t& luid) override {
    if (security_.lookupError != platform::kErrorSuccess) return security_.lookupError;
    const FakeSecurity::Privilege* privilege = security_.Find(name);
    if (privilege == nullptr) return platform::kErrorNoSuchPrivilege;
    luid = privilege->luid;
    return platform::kErrorSuccess;
  }

  platform::Win32Error AdjustPrivileges(const platform::PrivilegeState& wanted,
                                        platform::PrivilegeState& previous) override {
    if (security_.adjustError != platform::kErrorSuccess) return security_.adjustError;
    ++security_.adjustments;
    // previous starts empty and is filled only when a privilege actually changes, so restoring
    // from it after a no-op adjusts nothing.
    previous = {};
    // An empty request, such as a restore of an unchanged state, succeeds and still counts as an
    // adjustment.
    if (wanted.count == 0) return platform::kErrorSuccess;
    for (FakeSecurity::Privilege& privilege : security_.privileges) {
      // A privilege that is not held is skipped: asking to enable it leaves it disabled and
      // previous empty, and the call still succeeds.
      if (privilege.luid != wanted.luid || !privilege.held) continue;
      const bool enable = (wanted.attributes & platform::kSePrivilegeEnabled) != 0;
      if (privilege.enabled != enable) {
        previous = {privilege.luid, privilege.enabled ? platform::kSePrivilegeEnabled : 0u, 1};
        privilege.enabled = enable;
      }
    }
    return platform::kErrorSuccess;
  }

 private:
  FakeSecurity& security_;
};

}  // namespace

// Names match ignoring case; the pointer returned points into privileges and is invalidated if
// that vector reallocates.
FakeSecurity::Privilege* FakeSecurity::Find(std::u16string_view name) {
  for (Privilege& privilege : privileges) {
    if (base::EqualsIgnoreCase(privilege.name, name)) return &privilege;
  }
  return nullptr;
}

bool FakeSecurity::IsEnabled(std::u16string_view name) {
  const Privilege* privilege = Find(name);
  // A privilege marked enabled but not held reads as disabled.
  return privilege != nullptr && privilege->held && privilege->enabled;
}

platform::Win32Error FakeSecurity::OpenProcessToken(std::unique_ptr<platform::ProcessToken>& token) {
  if (openError != platform::kErrorSuccess) return openError;
  token = std::make_unique<FakeToken>(*this);
  return platform::kErrorSuccess;
}

}  // namespace romwright::testing_support
