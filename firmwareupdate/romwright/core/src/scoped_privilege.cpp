/*
 * Enables one named privilege in the process token and keeps the earlier state so that Release can
 * put it back; a failed step stores its error in lastError_ and leaves nothing to restore.
 */
#include "romwright/core/scoped_privilege.h"

namespace romwright {

bool CScopedPrivilege::EnablePrivilege(const std::u16string& name) {
  Release();
  lastError_ = security_.OpenProcessToken(token_);
  if (lastError_ != platform::kErrorSuccess) return false;
  platform::PrivilegeState wanted{0, platform::kSePrivilegeEnabled, 1};
  lastError_ = token_->LookupPrivilege(name, wanted.luid);
  if (lastError_ != platform::kErrorSuccess) return false;
  lastError_ = token_->AdjustPrivileges(wanted, previous_);
  if (lastError_ != platform::kErrorSuccess) return false;
  adjusted_ = true;
  return true;
}

void CScopedPrivilege::Release() {
  // The earlier state is restored only after a full success.
  if (adjusted_ && token_ != nullptr) {
    platform::PrivilegeState ignored;
    token_->AdjustPrivileges(previous_, ignored);
  }
  adjusted_ = false;
  previous_ = {};
  token_.reset();
}

}  // namespace romwright
